#pragma once

#include "polling/record_entry.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"
#include "vocabulary/port_samples.h"

#include <functional>
#include <optional>
#include <vector>

// The record of a source that samples (--sample), or wakes for the port's interrupt
// (--ack-interrupt), is made of its samples alone, the ticks' own reads among them: each change
// at the time it was read, each wake-up with its interrupts, and the last one once more at the
// time of every look, with the lamps the table lights for it then. So the record reaches the
// look, and a table edited meanwhile shows in it.
class SampleMerge
{
public:
    using Entry = RecordEntry;
    using LampsFor = std::function<LampSet(const PortReading &)>;

    // A new run of polling: the last sample of the run before holds no more.
    void restart() { lastSample_.reset(); }
    // What the samples since the last look add to the record.
    std::vector<Entry> merge(const PortSamples &samples, const LampsFor &lampsFor);

private:
    // The last sample of this run of polling, which holds until the next.
    std::optional<PortReading> lastSample_;
};
