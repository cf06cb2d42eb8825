// Prints the status register byte as portlampen reads it, through the same port layer and the
// same choice of port, so the system test can hold it against the machine's own register.
#include "ieee1284_port_reader.h"
#include "parallel_port.h"
#include "parport_system.h"
#include "port_choice.h"

#include <iostream>

int main()
{
    constexpr int kStatusPort = 889;
    Ieee1284PortReader port(defaultParport(surveyParports(realParportSystem())));
    std::cout << static_cast<int>(port.readPortByte(kStatusPort)) << '\n';
    return 0;
}
