#include "polling/sample_merge.h"

std::vector<SampleMerge::Entry> SampleMerge::merge(const PortSamples &samples,
                                                   const LampsFor &lampsFor)
{
    std::vector<Entry> entries;
    for (const PortSample &sample : samples.changes)
        entries.push_back({.time = sample.time,
                           .reading = sample.reading,
                           .lit = lampsFor(sample.reading),
                           .ackInterrupts = sample.ackInterrupts});
    if (!samples.changes.empty())
        lastSample_ = samples.changes.back().reading;
    if (lastSample_)
        entries.push_back({samples.until, *lastSample_, lampsFor(*lastSample_)});
    return entries;
}
