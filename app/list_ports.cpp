#include "list_ports.h"

#include "parport_status.h"
#include "port_diagnosis.h"

#include <iostream>

int listPorts()
{
    const std::vector<ParportStatus> ports = surveyParports(realParportSystem());
    if (ports.empty())
        std::cerr << diagnosePort(std::nullopt).line;
    bool anyReadable = false;
    for (const ParportStatus &port : ports) {
        std::cout << listLine(port);
        anyReadable = anyReadable || port.readable();
    }
    return anyReadable ? 0 : 1;
}
