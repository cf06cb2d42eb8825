#pragma once

#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"
#include "vocabulary/record_time.h"

#include <cstdint>
#include <limits>
#include <vector>

// The inputs over time, as changes only: a change is the instant and the state that held from
// then on, 10 bytes each. Times are on a drawing axis of record times that never goes backwards:
// where the clock was set back, the record goes on in order a tick after its newest instant, and
// the jump is kept so that clock times and a mark can still be shown. Beside the changes, a
// record of --ack-interrupt keeps each wake-up by the port's interrupt with its count.
class ChangeStore
{
public:
    // The port value in the low byte, the lit lamps in bits 8 to 12. A tick whose read gave
    // nothing (it hung, timed out, the port was held or missing) is a state of its own, "no
    // reading": bit 13 set and the value bits 0, never a byte the port did not give. Its lamp
    // bits hold the lamps as the window lit them then.
    using State = std::uint16_t;
    static State state(int value, LampSet lit)
    {
        return State(value | (lit.to_ulong() << LampShift));
    }
    static State noReading(LampSet lit)
    {
        return State(NoReadingBit | (lit.to_ulong() << LampShift));
    }
    static State state(const PortReading &reading, LampSet lit)
    {
        return reading ? state(reading.value(), lit) : noReading(lit);
    }
    static bool isReading(State state) { return (state & NoReadingBit) == 0; }
    static int valueOf(State state) { return state & ValueMask; }
    static LampSet litOf(State state) { return LampSet((state >> LampShift) & LampMask); }
    // The bits of a state that hold the value, one bit of the value, one lamp (from 0), and
    // the mark of a tick without a reading.
    static constexpr State ValueMask = 0xff;
    static constexpr State valueBit(int bit) { return State(1u << bit); }
    static constexpr State lampBit(std::size_t lamp) { return State(1u << (LampShift + lamp)); }
    static constexpr State NoReadingBit = State(1u << 13);

    struct ClockJump
    {
        RecordTime at;        // on the axis: where the clock was set back
        RecordDuration shift; // axis minus clock from there on
    };
    // A wake-up by the port's interrupt on ACK: its axis time and the interrupts it took.
    struct AckMark
    {
        RecordTime time;
        std::uint32_t count;
        bool operator==(const AckMark &) const = default;
    };
    // A stretch of axis time covered by readings, from the first to the last, which stands for
    // its tick; between runs nothing is known.
    struct Run
    {
        RecordTime begin;
        RecordTime end;
    };

    // At most capacity changes are kept; beyond it the oldest go first. A bounded store takes
    // its room at once: the system backs it with memory only as changes fill it.
    explicit ChangeStore(std::size_t capacity = std::numeric_limits<std::size_t>::max());
    // Room for this many changes, so that a log's million lines are stored without moving.
    void reserve(std::size_t changes)
    {
        changes_.reserve(changes);
        blocks_.reserve(changes / Block + 1);
    }

    // Readings begin (again) at the next record; the time in between is a gap.
    void startRun();
    // A reading at a clock time: stored when its state differs from the last one, or starts a
    // run; otherwise it only moves the record's end on.
    void record(RecordTime clock, State state)
    {
        const RecordTime time = axisTime(clock);
        // Inline for the common case, a later reading of the same run: a log's lines come by
        // the million.
        if (runStarting_ || runs_.empty() || time < runs_.back().end) {
            recordAnew(time, state);
            return;
        }
        runs_.back().end = time;
        const State changed = changes_.back().state ^ state;
        if (changed == 0)
            return;
        append(time, state, changed);
    }
    void clear();
    // Counts the times the kept changes changed other than at their end (cleared, the oldest
    // dropped): a picture of them drawn before is then out of date beyond its right end.
    std::uint64_t generation() const { return generation_; }

    // Whether the record is one of --ack-interrupt, whose stretches are written with the column
    // of the interrupts, also where none came; until clear().
    void keepAckInterrupts() { keepsAckInterrupts_ = true; }
    bool keepsAckInterrupts() const { return keepsAckInterrupts_; }
    // Whether the record's times are to the microsecond, as those of --ack-interrupt are, so
    // that what is made of it shows them so; until clear().
    void keepMicroseconds() { keepsMicroseconds_ = true; }
    bool keepsMicroseconds() const { return keepsMicroseconds_; }
    // The interrupts of a wake-up at a clock time, once its reading is recorded.
    void recordAckInterrupts(RecordTime clock, std::uint32_t count)
    {
        ackMarks_.push_back({axisTime(clock), count});
    }
    const std::vector<AckMark> &ackMarks() const { return ackMarks_; }
    // The first wake-up at or after an axis time, ackMarks().size() if none.
    std::size_t firstAckMarkFrom(RecordTime time) const;

    std::size_t size() const { return changes_.size(); }
    bool empty() const { return changes_.empty(); }
    RecordTime time(std::size_t index) const
    {
        return RecordTime(RecordDuration(changes_[index].time));
    }
    State stateAt(std::size_t index) const { return changes_[index].state; }
    RecordTime begin() const { return empty() ? RecordTime() : time(0); }
    RecordTime end() const { return runs_.empty() ? RecordTime() : runs_.back().end; }

    // The first change at or after time, size() if none: a binary search, from the change
    // searchFrom on.
    std::size_t firstFrom(RecordTime time, std::size_t searchFrom = 0) const;
    // The bits that change from one state to the next among the changes first to last: the
    // states of changes first + 1 to last against the one before each.
    State changedWithin(std::size_t first, std::size_t last) const;
    // The first change from the change from on whose state differs from the one before in a
    // bit of mask, and the last such change before the change before; size() if none.
    std::size_t nextChangeOf(State mask, std::size_t from) const;
    std::size_t previousChangeOf(State mask, std::size_t before) const;
    // Whether readings cover this axis time: a run's last reading stands for its tick.
    bool covered(RecordTime time) const;
    const std::vector<Run> &runs() const { return runs_; }
    const std::vector<ClockJump> &clockJumps() const { return jumps_; }

    // Axis and clock times of the newest readings; the clock time of any axis time.
    RecordTime axisTime(RecordTime clock) const { return clock + shift_; }
    RecordTime clockTime(RecordTime axisTime) const;

private:
    static constexpr int LampShift = 8;
    static constexpr unsigned LampMask = (1u << LampCount) - 1;

    // The time as its count: a std::chrono type in a packed struct would be laid out unpacked.
    struct __attribute__((packed)) Change
    {
        RecordDuration::rep time;
        State state;
    };
    static_assert(sizeof(Change) == 10);

    // Changes are summed up in blocks of this many: which bits change within each, so that a
    // search for a change of a few bits, or a busy pixel's bits, skips a block at one look.
    // Two bytes per block: a fraction of a byte per change.
    static constexpr std::size_t Block = 64;
    State changedAt(std::size_t index) const
    {
        return index == 0 ? 0 : State(changes_[index - 1].state ^ changes_[index].state);
    }
    void append(RecordTime time, State state, State changed)
    {
        if (changes_.size() % Block == 0)
            blocks_.push_back(changed);
        else
            blocks_.back() |= changed;
        changes_.push_back({time.time_since_epoch().count(), state});
        if (changes_.size() > capacity_)
            dropOldest();
    }
    // A reading that starts a run or comes after the clock was set back.
    void recordAnew(RecordTime time, State state);
    void dropOldest();

    std::size_t capacity_;
    std::vector<Change> changes_;
    std::vector<State> blocks_; // the bits that change within each Block of changes
    std::vector<Run> runs_;
    std::vector<ClockJump> jumps_;
    std::vector<AckMark> ackMarks_;
    RecordDuration shift_{0};
    bool runStarting_ = true;
    bool keepsAckInterrupts_ = false;
    bool keepsMicroseconds_ = false;
    std::uint64_t generation_ = 0;
};
