#pragma once

#include "measuring/pulse_figures.h"
#include "vocabulary/record_time.h"

#include <QRect>
#include <QString>

#include <optional>

class ChangeStore;
class QFontMetrics;
class QPainter;
class QPalette;
class QRegion;
class ViewRange;

// The timing diagram of the "Verlauf" window: the time axis on top, then a row for the value,
// one for each input pin and one for each lamp, each labelled on the left.
namespace TimingDiagram {

// The value's crossing reaches this far to either side of its change, beyond the traces too.
constexpr int CrossingReach = 3;

// What is drawn over the record: the cursors, the chosen row, a pulse found in it.
struct Marks
{
    std::optional<RecordTime> cursor;
    std::optional<RecordTime> second;
    int chosenRow = -1;
    std::optional<Pulse> pulse;
};

// The place of the traces within the whole area, and of a row within it. The rows fill the
// area's height, as high as designed at most, and no lower than a smallest height.
QRect traceArea(const QRect &area, const QFontMetrics &metrics);
// The height of an area whose rows are as designed, or at their smallest.
int heightFor(const QFontMetrics &metrics, bool smallest);
QRect rowRect(const QRect &traces, int row);
// The row at a height of the area, -1 outside the rows.
int rowAt(const QRect &traces, int y);
// How far the picture of the value's row reaches to the left of a change, in pixels: its
// crossing, and the number before it, drawn once the stretch holds it.
int valueReach(const QFontMetrics &metrics);

// Draws the diagram over area; only exposed needs to be drawn anew.
void paint(QPainter &painter, const QRect &area, const ChangeStore &store, const ViewRange &view,
           const QPalette &palette, const QRegion &exposed, const Marks &marks = {});
// The same with the traces known already: measuring the labels costs more than a tick's drawing.
void paint(QPainter &painter, const QRect &area, const QRect &traces, const ChangeStore &store,
           const ViewRange &view, const QPalette &palette, const QRegion &exposed,
           const Marks &marks);

} // namespace TimingDiagram
