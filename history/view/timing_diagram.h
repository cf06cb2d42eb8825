#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

class ChangeStore;
class QFontMetrics;
class QPainter;
class QPalette;
class ViewRange;

// The timing diagram of the "Verlauf" window: the time axis on top, then a row for the value,
// one for each input pin and one for each lamp, each labelled on the left.
namespace TimingDiagram {

constexpr int RowCount = 11;

// The place of the traces within the whole area, and of a row within it.
QRect traceArea(const QRect &area, const QFontMetrics &metrics);
QRect rowRect(const QRect &traces, int row);
QString rowLabel(int row);

// Draws the diagram over area; only exposed needs to be drawn anew.
void paint(QPainter &painter, const QRect &area, const ChangeStore &store, const ViewRange &view,
           const QPalette &palette, const QRect &exposed);

// What the record says at an axis time, for the tooltip.
QString describe(const ChangeStore &store, std::int64_t axisTime);

} // namespace TimingDiagram
