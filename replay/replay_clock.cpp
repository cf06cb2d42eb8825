#include "replay/replay_clock.h"

#include "vocabulary/tick.h"

#include <algorithm>

ReplayClock::ReplayClock(const std::vector<LogRecord> &records)
{
    dueAt_.reserve(records.size());
    values_.reserve(records.size());
    std::int64_t due = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0) {
            const std::int64_t step = records[i].msecsSinceEpoch - records[i - 1].msecsSinceEpoch;
            due += step < 0 ? Tick.count() : step;
        }
        dueAt_.push_back(due);
        values_.push_back(records[i].value);
    }
}

void ReplayClock::play(std::int64_t now)
{
    if (running_)
        return;
    started_ = true;
    running_ = true;
    runningSince_ = now;
}

void ReplayClock::pause(std::int64_t now)
{
    if (!running_)
        return;
    playedBefore_ = position(now);
    running_ = false;
}

std::int64_t ReplayClock::position(std::int64_t now) const
{
    // A caller's instant from before the last play counts as that play.
    return playedBefore_ + (running_ ? std::max<std::int64_t>(0, now - runningSince_) : 0);
}

std::optional<std::uint8_t> ReplayClock::valueAt(std::int64_t now) const
{
    if (!started_ || values_.empty())
        return std::nullopt;
    const auto after = std::upper_bound(dueAt_.begin(), dueAt_.end(), position(now));
    return values_[std::size_t(after - dueAt_.begin()) - 1];
}
