#include "replay/replay_port_readers.h"

#include "vocabulary/lpt1.h"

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

PortReading RecordedPortReader::read(int port)
{
    if (port != StatusPort)
        return NoReading::NoPort;
    const std::lock_guard lock(mutex_);
    const std::optional<std::uint8_t> value = clock_.valueAt(now_());
    return value ? PortReading(*value) : NoReading::NotRecorded;
}

PortReading StreamPortReader::read(int port)
{
    if (port != StatusPort)
        return NoReading::NoPort;
    const int value = value_.load(std::memory_order_relaxed);
    return value == NoValueYet ? PortReading(NoReading::NotRecorded) : std::uint8_t(value);
}
