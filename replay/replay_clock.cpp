#include "replay/replay_clock.h"

#include "vocabulary/tick.h"

#include <algorithm>

ReplayClock::ReplayClock(const std::vector<LogRecord> &records)
{
    dueAt_.reserve(records.size());
    values_.reserve(records.size());
    RecordDuration due{0};
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0) {
            const RecordDuration step = records[i].time - records[i - 1].time;
            due += step < RecordDuration(0) ? Tick : step;
        }
        dueAt_.push_back(due);
        values_.push_back(records[i].value);
    }
}

void ReplayClock::play(Instant now)
{
    if (running_)
        return;
    started_ = true;
    running_ = true;
    runningSince_ = now;
}

void ReplayClock::pause(Instant now)
{
    if (!running_)
        return;
    playedBefore_ = position(now);
    running_ = false;
}

RecordDuration ReplayClock::position(Instant now) const
{
    // A caller's instant from before the last play counts as that play.
    if (!running_)
        return playedBefore_;
    return playedBefore_ + std::max(RecordDuration(0), std::chrono::duration_cast<RecordDuration>(
                                                           now - runningSince_));
}

std::optional<std::uint8_t> ReplayClock::valueAt(Instant now) const
{
    if (!started_ || values_.empty())
        return std::nullopt;
    const auto after = std::upper_bound(dueAt_.begin(), dueAt_.end(), position(now));
    return values_[std::size_t(after - dueAt_.begin()) - 1];
}
