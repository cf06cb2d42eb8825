#include "app/list_ports.h"

#include "platform/port/parallel_port.h"
#include "platform/port/port_diagnosis.h"

#include <iostream>

int listPorts()
{
    const std::vector<ParallelPort> ports = surveyParports(realParportSystem());
    if (ports.empty())
        std::cerr << diagnosePort(std::nullopt).line;
    bool anyReadable = false;
    for (const ParallelPort &port : ports) {
        std::cout << listLine(port);
        anyReadable = anyReadable || port.readable();
    }
    return anyReadable ? 0 : 1;
}
