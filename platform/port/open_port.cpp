#include "open_port.h"

#include "ieee1284_port_reader.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A read waits 5 ms at most for its turn and the port; its answer may take a little longer to
// come across, but a tick never waits more than this for it.
constexpr auto kAnswerLimit = 10ms;

} // namespace

std::unique_ptr<PortReaderThread> openPort(std::optional<ParportStatus> chosen)
{
    return std::make_unique<PortReaderThread>(
        [chosen = std::move(chosen)] { return std::make_unique<Ieee1284PortReader>(chosen); },
        kAnswerLimit);
}
