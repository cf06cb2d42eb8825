#include "platform/port/open_port.h"

#include "platform/port/ieee1284_port_reader.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A read waits 5 ms at most for its turn and the port; on a busy machine its thread may take a
// while longer to run and answer. A read that hangs costs the window this once.
constexpr auto kAnswerLimit = 25ms;

} // namespace

std::unique_ptr<PortReaderThread> openPort(std::optional<ParallelPort> chosen)
{
    return std::make_unique<PortReaderThread>(
        [chosen = std::move(chosen)] { return std::make_unique<Ieee1284PortReader>(chosen); },
        kAnswerLimit);
}
