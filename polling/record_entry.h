#pragma once

#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"
#include "vocabulary/record_time.h"

// A reading as it goes into the record: when it was read, what it gave, and the lamps the
// table lit for it.
struct RecordEntry
{
    RecordTime time;
    PortReading reading;
    LampSet lit;

    bool operator==(const RecordEntry &) const = default;
};
