#include "platform/port/open_port.h"

#include "platform/port/ieee1284_port_reader.h"
#include "platform/port/port_time_limits.h"

std::unique_ptr<PortReaderThread> openPort(std::optional<ParallelPort> chosen)
{
    return std::make_unique<PortReaderThread>(
        [chosen = std::move(chosen)] { return std::make_unique<Ieee1284PortReader>(chosen); },
        AnswerLimit);
}
