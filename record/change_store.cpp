/*
 * Keeps a time-ordered list of state changes and, beside it, the OR of the changed bits for each
 * block, which lets searches pass a whole block at one look. Readings enter through record(),
 * which hands run starts and backward clocks to recordAnew(); a new state then goes through
 * append(), which calls dropOldest() once the capacity is exceeded. Changes, runs and jumps share
 * one axis and stay sorted on it, as the binary searches need.
 */
#include "record/change_store.h"

#include "vocabulary/tick.h"

#include <algorithm>

ChangeStore::ChangeStore(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1))
{
    // One more than the capacity, because append() adds a change before it drops any. For the
    // unbounded default the sum would wrap to 0.
    if (capacity_ != std::numeric_limits<std::size_t>::max())
        reserve(capacity_ + 1);
}

void ChangeStore::startRun()
{
    runStarting_ = true;
}

void ChangeStore::recordAnew(RecordTime time, State state)
{
    if (!runs_.empty() && time < runs_.back().end) {
        // The clock went back. The newest state held for a tick at least, so that it shows
        // and can be pointed at; the record goes on from there. A run that ended keeps its
        // last reading where it was, which stands for its tick as any run's last one does.
        const RecordTime resumed = runs_.back().end + Tick;
        if (!runStarting_)
            runs_.back().end = resumed;
        // The shift adds up over jumps, since time already contains the earlier ones. Were Tick
        // 10, an end of 1000 and a reading at 400 would resume at 1010 with 610 added, and a
        // reading at clock 410 would then land on 1020.
        shift_ += resumed - time;
        time = resumed;
        jumps_.push_back({time, shift_});
    }
    if (runStarting_ || runs_.empty()) {
        runs_.push_back({time, time});
        runStarting_ = false;
    } else if (changes_.back().state == state) {
        runs_.back().end = time;
        return;
    }
    // Must precede append(): dropOldest() erases runs that end before the oldest kept change, and
    // with a capacity of 1 that is the change being added.
    runs_.back().end = time;
    append(time, state, changes_.empty() ? 0 : State(changes_.back().state ^ state));
}

void ChangeStore::clear()
{
    changes_.clear();
    blocks_.clear();
    runs_.clear();
    jumps_.clear();
    ackMarks_.clear();
    shift_ = RecordDuration(0);
    runStarting_ = true;
    keepsAckInterrupts_ = false;
    keepsMicroseconds_ = false;
    // Counted on, not reset, so that a picture from before the clearing cannot match.
    ++generation_;
}

std::size_t ChangeStore::firstAckMarkFrom(RecordTime time) const
{
    const auto found =
        std::partition_point(ackMarks_.begin(), ackMarks_.end(),
                             [time](const AckMark &mark) { return mark.time < time; });
    return std::size_t(found - ackMarks_.begin());
}

std::size_t ChangeStore::firstFrom(RecordTime time, std::size_t searchFrom) const
{
    const RecordDuration::rep count = time.time_since_epoch().count();
    const auto found = std::partition_point(
        changes_.begin() + std::ptrdiff_t(std::min(searchFrom, changes_.size())), changes_.end(),
        [count](const Change &c) { return c.time < count; });
    return std::size_t(found - changes_.begin());
}

ChangeStore::State ChangeStore::changedWithin(std::size_t first, std::size_t last) const
{
    State changed = 0;
    // For 10 to 200, the first loop takes 11 to 63 singly, the second blocks 1 and 2 (64 to 191),
    // the last 192 to 200. Without a change after first the result is 0.
    std::size_t index = first + 1;
    for (; index <= last && index % Block != 0; ++index)
        changed |= changedAt(index);
    for (; index + Block - 1 <= last; index += Block)
        changed |= blocks_[index / Block];
    for (; index <= last; ++index)
        changed |= changedAt(index);
    return changed;
}

std::size_t ChangeStore::nextChangeOf(State mask, std::size_t from) const
{
    // Change 0 has none before it to differ from.
    for (std::size_t index = std::max<std::size_t>(from, 1); index < changes_.size();) {
        if (index % Block == 0 && (blocks_[index / Block] & mask) == 0) {
            index += Block;
            continue;
        }
        if (changedAt(index) & mask)
            return index;
        ++index;
    }
    return changes_.size();
}

std::size_t ChangeStore::previousChangeOf(State mask, std::size_t before) const
{
    // Candidates are below end, walked down.
    for (std::size_t end = std::min(before, changes_.size()); end > 1;) {
        const std::size_t index = end - 1;
        // Only from a block's last index can all of it be skipped: end 128 looks at index 127 and
        // block 1, then goes to 64.
        if (index % Block == Block - 1 && (blocks_[index / Block] & mask) == 0) {
            end -= Block;
            continue;
        }
        if (changedAt(index) & mask)
            return index;
        --end;
    }
    return changes_.size();
}

bool ChangeStore::covered(RecordTime time) const
{
    const auto after = std::partition_point(runs_.begin(), runs_.end(),
                                            [time](const Run &run) { return run.begin <= time; });
    return after != runs_.begin() && time < std::prev(after)->end + Tick;
}

RecordTime ChangeStore::clockTime(RecordTime axisTime) const
{
    const auto after =
        std::partition_point(jumps_.begin(), jumps_.end(),
                             [axisTime](const ClockJump &jump) { return jump.at <= axisTime; });
    // The latest jump suffices, as its shift includes the earlier ones.
    return axisTime - (after == jumps_.begin() ? RecordDuration(0) : std::prev(after)->shift);
}

// An eighth at a time, so that dropping costs little per change.
void ChangeStore::dropOldest()
{
    // With a capacity of 800, the 801st change drops 100 and leaves 701, so the next drop comes
    // 100 changes later.
    const std::size_t dropped = std::max<std::size_t>(capacity_ / 8, 1);
    ++generation_;
    changes_.erase(changes_.begin(), changes_.begin() + std::ptrdiff_t(dropped));
    // Rebuilt because the remaining changes move to other block positions, and the new first one
    // no longer counts as a change.
    blocks_.clear();
    for (std::size_t index = 0; index < changes_.size(); ++index) {
        if (index % Block == 0)
            blocks_.push_back(0);
        blocks_.back() |= changedAt(index);
    }
    const RecordTime first = time(0);
    ackMarks_.erase(ackMarks_.begin(), ackMarks_.begin() + std::ptrdiff_t(firstAckMarkFrom(first)));
    // The run that held the oldest kept change now begins there.
    auto run = std::partition_point(runs_.begin(), runs_.end(),
                                    [first](const Run &r) { return r.end < first; });
    runs_.erase(runs_.begin(), run);
    runs_.front().begin = std::max(runs_.front().begin, first);
    // Jumps before the first change stay only as far as the oldest one still in force.
    auto jump = std::partition_point(jumps_.begin(), jumps_.end(),
                                     [first](const ClockJump &j) { return j.at <= first; });
    // The jump before the first later one still gives clockTime() its shift for the oldest kept
    // changes.
    if (jump != jumps_.begin())
        jumps_.erase(jumps_.begin(), std::prev(jump));
}
