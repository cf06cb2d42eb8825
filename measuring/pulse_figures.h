#pragma once

#include "vocabulary/record_time.h"

#include <cstdint>
#include <optional>

class ChangeStore;

// A pulse of a pin or lamp: from the edge that began it to the edge that ended it, on the axis.
struct Pulse
{
    RecordTime begin;
    RecordTime end;
    RecordDuration width() const { return end - begin; }
    bool operator==(const Pulse &) const = default;
};

// What a row did over a stretch of the record, from the change store, so exact at any zoom.
//
// The stretch includes both its ends: an edge exactly at either counts. A run's last reading
// holds for its tick, as the diagram draws it. An edge needs a reading on both sides, within
// one run: none leads into or out of a gap ("lesen" was off) or a span without a reading, and
// neither counts as high or low time. A pulse counts towards the
// shortest and longest only when both its edges lie within the stretch: one cut by the
// stretch's end, or bounded by a gap or a span without a reading, has no known width, though
// its time counts as high or low. Where the clock was set back, the time from the reading
// before to the reading after is unknown (the axis gives it a tick): it counts as neither, and
// a pulse across it has no known width. For the value row, changes are those of the value,
// there is neither high nor low, and a hold is the time between two changes of the value,
// both within the stretch.
struct PulseFigures
{
    std::int64_t rising = 0;
    std::int64_t falling = 0;
    std::int64_t changes = 0; // of a pin or lamp, rising + falling
    RecordDuration highTime{0};
    RecordDuration lowTime{0};
    RecordDuration readTime{0};      // with readings: highTime + lowTime for a pin or lamp
    RecordDuration unreadTime{0};    // where a read gave nothing
    RecordDuration gapTime{0};       // where nothing was read: "lesen" off, outside the record
    std::int64_t clockJumps = 0;     // times the clock was set back within a run
    RecordDuration clockJumpTime{0}; // the axis's ticks across them, of no known length
    std::optional<Pulse> shortestHigh;
    std::optional<Pulse> longestHigh;
    std::optional<Pulse> shortestLow;
    std::optional<Pulse> longestLow;
    std::optional<Pulse> shortestHold; // of the value row
    std::optional<Pulse> longestHold;
};

// The figures of row from from to to (axis times). Costs a pass over the changes of the row
// within the stretch, skipping blocks of changes in which the row does not change.
PulseFigures pulseFigures(const ChangeStore &store, int row, RecordTime from, RecordTime to);
