#pragma once

#include "vocabulary/port_reading.h"
#include "vocabulary/record_time.h"

#include <vector>

// A change of the status register, with the wall-clock time it was read.
struct PortSample
{
    RecordTime time;
    PortReading reading;
};

// The changes since the last look, in the order read, and the time of the look: the last
// change (or the one before them) held until then.
struct PortSamples
{
    std::vector<PortSample> changes;
    RecordTime until;
};
