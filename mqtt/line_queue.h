#pragma once

#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// A line of the record as the publisher keeps it until the broker has it.
struct QueuedLine
{
    std::string time;
    PortReading reading;
    LampSet lamps;
    // The log's line without its LF, as mosquitto_sub shows it.
    std::string csv;
};

// The lines on their way from the run's thread to the network's. Putting one in never waits but
// for the lock, which the network's side holds only to move lines out. Full, it drops the
// oldest line and counts it: the newest lines carry the present state.
class LineQueue
{
public:
    // About a thousand seconds of ticks, or ten of --sample 1, in about a megabyte.
    static constexpr std::size_t Capacity = 10'000;

    // Whether the queue was empty: only then need the network's side be woken, as it takes all
    // that waits when it wakes.
    bool push(QueuedLine line);
    // Up to most lines, the oldest first.
    std::vector<QueuedLine> take(std::size_t most);
    std::size_t size() const;
    // The lines dropped since the last call.
    std::uint64_t takeDropped();

private:
    mutable std::mutex mutex_;
    std::deque<QueuedLine> lines_;
    std::uint64_t dropped_ = 0;
};
