#include "open_port.h"

#include "ieee1284_port_reader.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A read waits 5 ms at most for its turn and the port, but on a busy machine its thread may
// take much longer to run and answer: on the emulated PC, with two copies reading side by side,
// both 10 and 25 ms made one look in twenty see a tick of 255. A read that hangs costs this once.
constexpr auto kAnswerLimit = 50ms;

} // namespace

std::unique_ptr<PortReaderThread> openPort(std::optional<ParportStatus> chosen)
{
    return std::make_unique<PortReaderThread>(
        [chosen = std::move(chosen)] { return std::make_unique<Ieee1284PortReader>(chosen); },
        kAnswerLimit);
}
