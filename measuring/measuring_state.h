#pragma once

#include "measuring/pulse_figures.h"
#include "vocabulary/record_time.h"

#include <QString>

#include <cstdint>
#include <optional>

class ChangeStore;

// A stretch of the axis, from <= to.
struct Stretch
{
    RecordTime from;
    RecordTime to;
    bool operator==(const Stretch &) const = default;
};

// What "Verlauf" measures, apart from the widget that draws it: a cursor and a second one on
// instants, a chosen row that the cursor steps through and whose pulse figures are taken, what
// the last jump found, and the German texts that say all of it. The view is handed in as the
// stretch of the record it shows.
class MeasuringState
{
public:
    enum class Extreme
    {
        ShortestHigh,
        LongestHigh,
        ShortestLow,
        LongestLow
    };

    // The first pin's row is chosen at first.
    explicit MeasuringState(const ChangeStore &store);

    std::optional<RecordTime> cursor() const { return cursor_; }
    std::optional<RecordTime> secondCursor() const { return secondCursor_; }
    int row() const { return row_; }
    // The pulse the last jump found, to be marked.
    std::optional<Pulse> foundPulse() const { return foundPulse_; }
    // What the last jump or step found, to be said: "kürzester Puls hoch: …"; empty otherwise.
    const QString &found() const { return found_; }

    void placeCursor(RecordTime at);
    void placeSecondCursor(RecordTime at);
    void removeCursors();
    // False where the row is the chosen one already.
    bool chooseRow(int row);
    // The view was moved: the figures are taken over it anew, and what was found is forgotten.
    void viewMoved();
    // The cursor to the chosen row's next or previous change, from the cursor or, without one,
    // from the view's edge. Where there is none, found() says so and nothing moves; returns
    // whether the cursor moved.
    bool step(bool forward, Stretch view);
    // The extreme pulse among the figures over figuresStretch(view), which then stay those of
    // that stretch until the view or a cursor is moved; nothing where none lies whole within
    // it, and found() says so. On the value row both extremes of a kind are the shortest and
    // longest time the value held between two of its changes.
    std::optional<Pulse> jumpTo(Extreme extreme, Stretch view);

    // Between the two cursors, or the view when there are not two, or the stretch of the last
    // jump.
    Stretch figuresStretch(Stretch view) const;
    const PulseFigures &figures(Stretch view) const;

    // The status line: the cursor's time and state and the time to the second cursor, or how to
    // set a cursor.
    QString statusLine() const;
    // The figures of the chosen row over figuresStretch(view), and what was found.
    QString figuresText(Stretch view) const;
    // What a screen reader says as the cursor moves: what was found, the row's own state, then
    // the status line.
    QString spoken() const;

private:
    void forgetFound();

    const ChangeStore &store_;
    std::optional<RecordTime> cursor_;
    std::optional<RecordTime> secondCursor_;
    int row_;
    std::optional<Stretch> keptStretch_;
    std::optional<Pulse> foundPulse_;
    QString found_;

    // The figures of the last stretch and row asked for, kept while the record is the same.
    struct FiguresKey
    {
        int row;
        Stretch stretch;
        std::size_t changes;
        RecordTime end;
        bool operator==(const FiguresKey &) const = default;
    };
    mutable std::optional<FiguresKey> figuresKey_;
    mutable PulseFigures figures_;
};
