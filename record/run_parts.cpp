#include "record/run_parts.h"

#include "vocabulary/tick.h"

#include <algorithm>
#include <iterator>

std::vector<RunPart> runPartsIn(const ChangeStore &store, RecordTime from, RecordTime to)
{
    std::vector<RunPart> parts;
    const std::vector<ChangeStore::Run> &runs = store.runs();
    auto run = std::partition_point(runs.begin(), runs.end(), [from](const ChangeStore::Run &r) {
        return r.end + Tick < from;
    });
    for (; run != runs.end() && run->begin <= to; ++run) {
        const auto next = std::next(run);
        const RecordTime begin = std::max(run->begin, from);
        RecordTime end = std::min<RecordTime>(run->end + Tick, to);
        if (next != runs.end())
            end = std::min(end, next->begin);
        if (begin > end)
            continue;
        const bool unreadAfter = end < to && (next == runs.end() || next->begin > end);
        parts.push_back({*run, begin, end, unreadAfter});
    }
    return parts;
}
