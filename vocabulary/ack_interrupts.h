#pragma once

#include "vocabulary/record_time.h"

#include <cstdint>

// A wake-up of the reader's thread by the port's interrupt on ACK (pin 10), which a PC's port
// raises on one edge of that line: how many interrupts the kernel counted since the last look,
// and the wall-clock time at the wake-up, to the microsecond. The kernel stamps no time on an
// interrupt and counts those that come between two looks as one number, so a count above one
// stays that count: never edges at times of a guess.
struct AckInterrupts
{
    RecordTime time;
    std::uint32_t count;

    bool operator==(const AckInterrupts &) const = default;
};
