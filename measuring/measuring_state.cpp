/*
 * Keeps two optional cursors, a chosen row and the result of the last step or jump, and turns them
 * into figures and German text. The figures are taken over a stretch picked in a fixed order: the
 * one kept by a jump, else the one between the cursors, else the view handed in. Moving a cursor
 * or the view drops both the kept stretch and the found result; choosing another row drops the
 * result alone. The figures themselves are computed on demand and cached under a key of row,
 * stretch and the record's extent.
 */
#include "measuring/measuring_state.h"

#include "measuring/cursor_steps.h"
#include "measuring/status_text.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"

#include <QStringList>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString Separator = QStringLiteral(" · ");

} // namespace

// The store is held by reference and must outlive this object.
MeasuringState::MeasuringState(const ChangeStore &store)
    : store_(store), row_(DiagramRows::FirstPin)
{}

void MeasuringState::placeCursor(RecordTime at)
{
    cursor_ = at;
    keptStretch_.reset();
    forgetFound();
}

void MeasuringState::placeSecondCursor(RecordTime at)
{
    secondCursor_ = at;
    keptStretch_.reset();
    forgetFound();
}

void MeasuringState::removeCursors()
{
    cursor_.reset();
    secondCursor_.reset();
    // Without cursors the same has to be forgotten as after a move of the view.
    viewMoved();
}

bool MeasuringState::chooseRow(int row)
{
    row = std::clamp(row, 0, DiagramRows::Count - 1);
    if (row == row_)
        return false;
    // The kept stretch stays, so after a jump the new row is measured over the same stretch as the
    // old one.
    row_ = row;
    forgetFound();
    return true;
}

void MeasuringState::viewMoved()
{
    keptStretch_.reset();
    forgetFound();
}

bool MeasuringState::step(bool forward, Stretch view)
{
    // The search leaves out its starting time, so without a cursor it starts a microsecond outside
    // the view, and a change exactly on the view's edge is still found.
    const RecordTime from = cursor_ ? *cursor_ : forward ? view.from - 1us : view.to + 1us;
    const std::optional<RecordTime> to =
        forward ? nextStep(store_, row_, from) : previousStep(store_, row_, from);
    // The cursor and the kept stretch stay as they are; the text alone tells that the step led
    // nowhere.
    if (!to) {
        found_ = forward ? QStringLiteral("keine weitere Änderung in dieser Zeile")
                         : QStringLiteral("keine frühere Änderung in dieser Zeile");
        return false;
    }
    // placeCursor() also clears found_, so the message of an earlier failed step goes once a step
    // succeeds.
    placeCursor(*to);
    return true;
}

std::optional<Pulse> MeasuringState::jumpTo(Extreme extreme, Stretch view)
{
    // The reference is to the cache, and pulse below points into it. Both hold as long as
    // figures() is not called for another stretch or row before the pulse is copied.
    const PulseFigures &figures = this->figures(view);
    const bool shortest = extreme == Extreme::ShortestHigh || extreme == Extreme::ShortestLow;
    const std::optional<Pulse> *pulse = nullptr;
    QString which;
    // The value row has no high or low, so ShortestHigh and ShortestLow both give the shortest
    // hold, and the two longest ones the longest.
    if (row_ == DiagramRows::Value) {
        pulse = shortest ? &figures.shortestHold : &figures.longestHold;
        which = shortest ? QStringLiteral("kürzeste Zeit zwischen zwei Wertwechseln")
                         : QStringLiteral("längste Zeit zwischen zwei Wertwechseln");
    } else {
        switch (extreme) {
        case Extreme::ShortestHigh:
            pulse = &figures.shortestHigh;
            which = QStringLiteral("kürzester Puls hoch");
            break;
        case Extreme::LongestHigh:
            pulse = &figures.longestHigh;
            which = QStringLiteral("längster Puls hoch");
            break;
        case Extreme::ShortestLow:
            pulse = &figures.shortestLow;
            which = QStringLiteral("kürzester Puls tief");
            break;
        case Extreme::LongestLow:
            pulse = &figures.longestLow;
            which = QStringLiteral("längster Puls tief");
            break;
        }
    }
    if (!*pulse) {
        foundPulse_.reset();
        found_ = which + (row_ == DiagramRows::Value ? QStringLiteral(": keine ganz im Bereich")
                                                     : QStringLiteral(": keiner ganz im Bereich"));
        return std::nullopt;
    }
    // Kept so that later calls with another view still measure the stretch the pulse was found in.
    // A second jump finds it already kept and searches the same stretch.
    keptStretch_ = figuresStretch(view);
    foundPulse_ = **pulse;
    found_ = StatusText::pulse(store_, which, **pulse, StatusText::needsDate(store_));
    return foundPulse_;
}

Stretch MeasuringState::figuresStretch(Stretch view) const
{
    // The kept stretch comes ahead of the cursors; that is why placing either cursor has to reset
    // it.
    if (keptStretch_)
        return *keptStretch_;
    // The second cursor may lie before the first, while a Stretch needs from <= to.
    if (cursor_ && secondCursor_)
        return {std::min(*cursor_, *secondCursor_), std::max(*cursor_, *secondCursor_)};
    return view;
}

const PulseFigures &MeasuringState::figures(Stretch view) const
{
    const Stretch stretch = figuresStretch(view);
    // The number of changes and the end are part of the key, so a record that has grown in either
    // is measured anew, even over the same stretch.
    const FiguresKey key{row_, stretch, store_.size(), store_.end()};
    // An empty optional differs from any key, so the first call computes too.
    if (figuresKey_ != key) {
        figures_ = pulseFigures(store_, row_, stretch.from, stretch.to);
        figuresKey_ = key;
    }
    return figures_;
}

QString MeasuringState::statusLine() const
{
    if (!cursor_) {
        return QStringLiteral("Kein Cursor: ein Klick in die Spuren oder Strg+→ setzt ihn; F1 "
                              "zeigt alle Tasten.");
    }
    QString line = StatusText::clock(store_, *cursor_, StatusText::needsDate(store_)) + Separator +
                   StatusText::state(store_, *cursor_);
    if (secondCursor_)
        line += Separator + StatusText::delta(*cursor_, *secondCursor_);
    return line;
}

QString MeasuringState::figuresText(Stretch view) const
{
    const Stretch stretch = figuresStretch(view);
    // figures(view) derives the same stretch again, so the times in the text and the numbers
    // belong together.
    QString text = StatusText::figures(store_, row_, stretch.from, stretch.to, figures(view),
                                       StatusText::needsDate(store_));
    if (!found_.isEmpty())
        text += u'\n' + found_;
    return text;
}

QString MeasuringState::spoken() const
{
    QStringList spoken;
    if (!found_.isEmpty())
        spoken << found_;
    // Without a cursor there is no state to tell, so the row is just named.
    spoken << (cursor_ ? StatusText::rowState(store_, row_, *cursor_)
                       : QStringLiteral("Zeile %1").arg(DiagramRows::label(row_)));
    spoken << statusLine();
    return spoken.join(Separator);
}

void MeasuringState::forgetFound()
{
    foundPulse_.reset();
    found_.clear();
}
