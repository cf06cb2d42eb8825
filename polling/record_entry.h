#pragma once

#include "log/log_columns.h"
#include "vocabulary/ack_interrupts.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"
#include "vocabulary/record_time.h"

#include <optional>

// A reading as it goes into the record: when it was read, what it gave, and the lamps the
// table lit for it; for a wake-up by the port's interrupt (--ack-interrupt), its interrupts.
struct RecordEntry
{
    RecordTime time;
    PortReading reading;
    LampSet lit;
    // The offset from UTC and the decimals its time is written in, for a record played again,
    // which keeps its times as they were written; none: the local time's offset then, and the
    // log's decimals.
    std::optional<int> offsetSeconds = std::nullopt;
    std::optional<LogTimes> digits = std::nullopt;
    std::optional<AckInterrupts> ackInterrupts = std::nullopt;

    bool operator==(const RecordEntry &) const = default;
};
