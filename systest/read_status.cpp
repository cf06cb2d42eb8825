// Prints the status register byte as portlampen reads it, through the same port layer and the
// same choice of port, so the system test can hold it against the machine's own register.
#include "ieee1284_port_reader.h"
#include "lpt1.h"
#include "parallel_port.h"
#include "parport_system.h"
#include "port_choice.h"

#include <iostream>

int main()
{
    Ieee1284PortReader port(defaultParport(surveyParports(realParportSystem())));
    const PortReading reading = port.read(StatusPort);
    if (!reading) {
        std::cout << "no reading\n";
        return 1;
    }
    std::cout << int(reading.value()) << '\n';
    return 0;
}
