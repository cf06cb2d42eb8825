#pragma once

#include "vocabulary/ack_interrupts.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"
#include "vocabulary/record_time.h"

#include <optional>

// A reading as it goes into the record: when it was read, what it gave, and the lamps the
// table lit for it; for a wake-up by the port's interrupt (--ack-interrupt), its interrupts,
// whose time to the microsecond the record's milliseconds cut.
struct RecordEntry
{
    RecordTime time;
    PortReading reading;
    LampSet lit;
    // The offset from UTC its time is written in, for a record played again, which keeps its
    // times as they were written; none: the local time's offset then.
    std::optional<int> offsetSeconds = std::nullopt;
    std::optional<AckInterrupts> ackInterrupts = std::nullopt;

    bool operator==(const RecordEntry &) const = default;
};
