#pragma once

#include "platform/port/port_reader.h"
#include "replay/replay_clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

// Stand-ins for a port that give the status register's byte from elsewhere. They answer
// StatusPort only: every other number is NoPort. Where the record has no byte (a line without
// a reading, or before the first value) a read is NotRecorded. Reads may come from any thread.

// Plays a recorded log at its recorded pace while polling runs.
class RecordedPortReader : public PortReader
{
public:
    using Now = std::function<ReplayClock::Instant()>;

    explicit RecordedPortReader(ReplayClock clock, Now now = std::chrono::steady_clock::now);

    void play();
    void pause();
    PortReading read(int port) override;

    std::size_t changes() const { return clock_.changes(); }
    RecordDuration duration() const { return clock_.duration(); }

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
    PortReading read(int port) override;

private:
    static constexpr int NoValueYet = -1;
    std::atomic<int> value_{NoValueYet};
};
