// Prints the status register byte as portlampen reads it, through the same port layer, so the
// system test can hold it against the machine's own register.
#include "ieee1284_port_reader.h"

#include <iostream>

int main()
{
    constexpr int kStatusPort = 889;
    Ieee1284PortReader port;
    std::cout << static_cast<int>(port.readPortByte(kStatusPort)) << '\n';
    return 0;
}
