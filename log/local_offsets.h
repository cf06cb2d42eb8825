#pragma once

#include "vocabulary/record_time.h"

#include <cstdint>
#include <limits>

// The local time's offset from UTC at clock times that mostly come near each other. Each
// look-up in the time zone costs the C library a look at its file; time zones change their
// offset at whole quarter hours, so one look-up serves a quarter hour whose ends agree.
class LocalOffsets
{
public:
    // In seconds.
    int at(RecordTime clock);

private:
    std::int64_t quarter_ = std::numeric_limits<std::int64_t>::min();
    int offset_ = 0;
    bool steady_ = false;
};

// Days since 1970-01-01 in local time.
std::int64_t localDay(RecordTime clock, LocalOffsets &offsets);
// Whether the local dates of the two clock times differ.
bool spansMidnight(RecordTime begin, RecordTime end);
// Whether the local time at this clock time comes twice, as in the hour after summer time
// ends, so that only its offset tells it apart.
bool localTimeRepeats(RecordTime clock);
