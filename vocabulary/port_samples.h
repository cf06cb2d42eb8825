#pragma once

#include "vocabulary/ack_interrupts.h"
#include "vocabulary/port_reading.h"
#include "vocabulary/record_time.h"

#include <optional>
#include <vector>

// A change of the status register, with the wall-clock time it was read; or a wake-up by the
// port's interrupt (--ack-interrupt), with the status read at once after it, changed or not.
struct PortSample
{
    // For a wake-up, the time of ackInterrupts.
    RecordTime time;
    PortReading reading;
    std::optional<AckInterrupts> ackInterrupts = std::nullopt;
};

// The changes since the last look, in the order read, and the time of the look: the last
// change (or the one before them) held until then.
struct PortSamples
{
    std::vector<PortSample> changes;
    RecordTime until;
};
