#include "replay_port_readers.h"

#include <chrono>

namespace {

constexpr int StatusPort = 889;

} // namespace

std::int64_t RecordedPortReader::steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RecordedPortReader::RecordedPortReader(ReplayClock clock, Now now)
    : clock_(std::move(clock)), now_(std::move(now))
{}

void RecordedPortReader::play()
{
    const std::lock_guard lock(mutex_);
    clock_.play(now_());
}

void RecordedPortReader::pause()
{
    const std::lock_guard lock(mutex_);
    clock_.pause(now_());
}

std::uint8_t RecordedPortReader::readPortByte(int port)
{
    if (port != StatusPort)
        return 255;
    const std::lock_guard lock(mutex_);
    return clock_.valueAt(now_());
}

std::uint8_t StreamPortReader::readPortByte(int port)
{
    return port == StatusPort ? std::uint8_t(value_.load(std::memory_order_relaxed)) : 255;
}
