#pragma once

#include "log/log_reader.h"
#include "vocabulary/record_time.h"

#include <chrono>
#include <optional>
#include <vector>

// Which byte of a recorded log is due at an instant of playing it. The record plays at its
// recorded pace from its first line: each line falls due the time between it and the line
// before after that one. Times are absolute, so a change of the UTC offset costs no time. How
// long passed where the clock was set back (a later line with an earlier time) the log does
// not say: such a step counts as one tick of polling, the shortest step between two lines, so
// the line before it still shows; the lines after it keep their own pace. After the last line
// its value stays. A line without a reading plays as no byte.
//
// Instants are of the steady clock; the clock runs only between play() and pause(). Nothing
// here knows where the instants come from.
class ReplayClock
{
public:
    using Instant = std::chrono::steady_clock::time_point;

    explicit ReplayClock(const std::vector<LogRecord> &records);

    // The record runs from now on; a running record runs on.
    void play(Instant now);
    // The record stops where it is; a stopped record stays stopped.
    void pause(Instant now);

    // The byte due at now; nothing where its line has no reading, before the record first
    // plays and when it has no lines.
    std::optional<std::uint8_t> valueAt(Instant now) const;

    std::size_t changes() const { return values_.size(); }
    // From the first line to the last, in playing time.
    RecordDuration duration() const { return dueAt_.empty() ? RecordDuration(0) : dueAt_.back(); }

private:
    RecordDuration position(Instant now) const;

    // Kept apart so that a look-up walks only the times.
    std::vector<RecordDuration> dueAt_; // playing time of each line, from 0, never decreasing
    std::vector<std::optional<std::uint8_t>> values_;
    bool started_ = false;
    bool running_ = false;
    RecordDuration playedBefore_{0}; // up to the last pause
    Instant runningSince_;
};
