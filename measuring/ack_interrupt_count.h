#pragma once

#include "vocabulary/record_time.h"

#include <cstdint>

class ChangeStore;

// The wake-ups by the port's interrupt within a stretch of the record, both ends included, and
// the interrupts they took: a binary search to the stretch and one pass over its wake-ups.
struct AckInterruptCount
{
    std::int64_t wakeUps = 0;
    std::int64_t interrupts = 0;
    RecordTime first; // the axis times of the first and last wake-up, where there are any
    RecordTime last;
};

AckInterruptCount ackInterruptsIn(const ChangeStore &store, RecordTime from, RecordTime to);
