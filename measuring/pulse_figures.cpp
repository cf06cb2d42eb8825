#include "measuring/pulse_figures.h"

#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "record/run_parts.h"
#include "vocabulary/tick.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// A row's level in a state: the value for the value row, 1 or 0 for a pin or lamp; Unknown
// without a reading.
constexpr int Unknown = -1;

int levelOf(ChangeStore::State state, int row)
{
    if (!ChangeStore::isReading(state))
        return Unknown;
    if (row == DiagramRows::Value)
        return ChangeStore::valueOf(state);
    return DiagramRows::high(state, row) ? 1 : 0;
}

class Walk
{
public:
    Walk(int row, PulseFigures &figures) : row_(row), figures_(figures) {}

    // The row holds level from at on, begun by an edge there or not.
    void begin(int level, RecordTime at, bool byEdge)
    {
        level_ = level;
        since_ = at;
        pulseBegun_ = byEdge;
        pulseBegin_ = at;
    }
    // The level changes at at; an edge when both sides are readings.
    void change(int level, RecordTime at)
    {
        if (level == level_)
            return;
        holdUntil(at);
        const bool edge = level_ != Unknown && level != Unknown;
        if (edge) {
            count(level);
            if (pulseBegun_)
                notePulse({pulseBegin_, at});
        }
        begin(level, at, edge);
    }
    // The level held up to at, where the stretch or the run ends.
    void holdUntil(RecordTime at)
    {
        const RecordDuration held = at - since_;
        since_ = at;
        if (level_ == Unknown) {
            figures_.unreadTime += held;
            return;
        }
        figures_.readTime += held;
        if (row_ == DiagramRows::Value)
            return;
        (level_ ? figures_.highTime : figures_.lowTime) += held;
    }
    // The clock was set back between from and to: how long the level held there is unknown,
    // and so is the width of the pulse it belongs to.
    void crossClockJump(RecordTime from, RecordTime to)
    {
        holdUntil(from);
        ++figures_.clockJumps;
        figures_.clockJumpTime += to - from;
        since_ = to;
        pulseBegun_ = false;
    }
    void count(int level)
    {
        ++figures_.changes;
        if (row_ == DiagramRows::Value)
            return;
        ++(level ? figures_.rising : figures_.falling);
    }

private:
    void notePulse(Pulse pulse)
    {
        const bool value = row_ == DiagramRows::Value;
        std::optional<Pulse> &shortest = value    ? figures_.shortestHold
                                         : level_ ? figures_.shortestHigh
                                                  : figures_.shortestLow;
        std::optional<Pulse> &longest = value    ? figures_.longestHold
                                        : level_ ? figures_.longestHigh
                                                 : figures_.longestLow;
        if (!shortest || pulse.width() < shortest->width())
            shortest = pulse;
        if (!longest || pulse.width() > longest->width())
            longest = pulse;
    }

    int row_;
    PulseFigures &figures_;
    int level_ = Unknown;
    RecordTime since_;
    // The level began by an edge at pulseBegin_, so its pulse's width is known at its end.
    bool pulseBegun_ = false;
    RecordTime pulseBegin_;
};

} // namespace

PulseFigures pulseFigures(const ChangeStore &store, int row, RecordTime from, RecordTime to)
{
    PulseFigures figures;
    if (to < from)
        std::swap(from, to);
    const auto rowBits = ChangeStore::State(DiagramRows::bits(row) | ChangeStore::NoReadingBit);
    const std::vector<ChangeStore::ClockJump> &jumps = store.clockJumps();
    const std::vector<ChangeStore::Run> &runs = store.runs();
    // A jump where a run begins lies in the gap before it, outside every run.
    const auto startsARun = [&runs](RecordTime at) {
        const auto run = std::partition_point(
            runs.begin(), runs.end(), [at](const ChangeStore::Run &r) { return r.begin < at; });
        return run != runs.end() && run->begin == at;
    };
    Walk walk(row, figures);
    for (const RunPart &part : runPartsIn(store, from, to)) {
        const RecordTime begin = part.begin;
        const RecordTime lastReading = std::min(part.run.end, to);
        const RecordTime end = part.end;
        // The run's first change is stored at its first reading; no edge leads into it.
        const std::size_t runFirst = store.firstFrom(part.run.begin);
        std::size_t change = std::max(store.firstFrom(begin + 1us), runFirst + 1) - 1;
        const ChangeStore::State state = store.stateAt(change);
        const bool edgeAtBegin = store.time(change) == begin && change > runFirst &&
                                 levelOf(store.stateAt(change - 1), row) != Unknown &&
                                 levelOf(state, row) != Unknown &&
                                 levelOf(store.stateAt(change - 1), row) != levelOf(state, row);
        walk.begin(levelOf(state, row), begin, edgeAtBegin);
        if (edgeAtBegin)
            walk.count(levelOf(state, row));
        // A jump is at the first reading after it; the tick before it stands for the unknown.
        auto jump = std::partition_point(
            jumps.begin(), jumps.end(),
            [begin](const ChangeStore::ClockJump &j) { return j.at <= begin; });
        const auto crossJumpsUntil = [&](RecordTime until) {
            for (; jump != jumps.end() && jump->at <= until && jump->at - Tick < end; ++jump) {
                if (!startsARun(jump->at))
                    walk.crossClockJump(std::max<RecordTime>(jump->at - Tick, begin),
                                        std::min(jump->at, end));
            }
        };
        const std::size_t past = store.firstFrom(lastReading + 1us);
        for (change = store.nextChangeOf(rowBits, change + 1); change < past;
             change = store.nextChangeOf(rowBits, change + 1)) {
            crossJumpsUntil(store.time(change));
            walk.change(levelOf(store.stateAt(change), row), store.time(change));
        }
        // Also one whose tick before it reaches into the part's end.
        crossJumpsUntil(end + Tick - 1us);
        walk.holdUntil(end);
    }
    figures.gapTime = (to - from) - figures.readTime - figures.unreadTime - figures.clockJumpTime;
    return figures;
}
