#pragma once

#include "port_reader.h"
#include "replay_clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Stand-ins for a port that give the status register's byte from elsewhere. Like a port they
// answer 889 only; 888 and every other number give 255, and so does 889 until the first value.
// Reads may come from any thread.

// Plays a recorded log at its recorded pace while polling runs.
class RecordedPortReader : public PortReader
{
public:
    // Milliseconds of a steady clock.
    using Now = std::function<std::int64_t()>;
    static std::int64_t steadyNow();

    explicit RecordedPortReader(ReplayClock clock, Now now = steadyNow);

    void play();
    void pause();
    std::uint8_t readPortByte(int port) override;

    std::size_t changes() const { return clock_.changes(); }
    std::int64_t duration() const { return clock_.duration(); }

private:
    std::mutex mutex_;
    ReplayClock clock_;
    const Now now_;
};

// Gives the latest value handed to it, as a stream brings them.
class StreamPortReader : public PortReader
{
public:
    void setValue(std::uint8_t value) { value_.store(value, std::memory_order_relaxed); }
    std::uint8_t readPortByte(int port) override;

private:
    std::atomic<int> value_{255};
};
