#include "history_view/timing_diagram.h"

#include "history_view/ack_marks_painting.h"
#include "history_view/drawn_columns.h"
#include "history_view/pixel_columns.h"
#include "history_view/ruler_painting.h"
#include "history_view/view_range.h"
#include "measuring/status_text.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "vocabulary/lamp_red.h"

#include <QBrush>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include <vector>

namespace TimingDiagram {

namespace {

constexpr int RowHeight = 24;
// Where the window is too small for the rows as designed they shrink, down to this.
constexpr int SmallestRowHeight = 14;
constexpr int Margin = 6;
// Below the last row, as far as it is from the area's bottom.
constexpr int BottomMargin = 12;

int rulerHeight(const QFontMetrics &metrics)
{
    return 2 * metrics.height() + Margin;
}

// What a column of a row shows, each kind filled in its own way.
enum Kind
{
    Nothing, // no reading covers it, or a low level: the row's paper
    Busy,    // several changes of the row within the column
    High,    // a pin's high level: a light fill under the line
    Unread,  // a tick without a reading: hatched, unlike both levels
    Lit,     // a lamp's red
    KindCount
};

bool busy(const PixelColumn &column, ChangeStore::State mask)
{
    return column.changes > 1 && (column.changed & mask) != 0;
}

// Neighbouring columns of the same kind become one rectangle.
void fillRuns(QPainter &painter, const std::vector<Kind> &kinds, int left, int top, int height,
              const QBrush *brushes, const DrawnColumns &drawn)
{
    std::size_t begin = 0;
    for (std::size_t x = 1; x <= kinds.size(); ++x) {
        if (x < kinds.size() && kinds[x] == kinds[begin])
            continue;
        if (const QBrush &brush = brushes[kinds[begin]]; brush.style() != Qt::NoBrush) {
            drawn.parts(int(begin), int(x), [&](int from, int to) {
                painter.fillRect(left + from, top, to - from, height, brush);
            });
        }
        begin = x;
    }
}

// The brushes of the kinds on this palette: the light fill and the hatching are of the text
// colour, so that both show on a dark theme as on a light one, and in grey on paper.
struct Brushes
{
    QBrush of[KindCount];
    explicit Brushes(const QPalette &palette)
    {
        const QColor ink = palette.color(QPalette::Text);
        QColor light = ink;
        light.setAlpha(60);
        QColor hatch = ink;
        hatch.setAlpha(170);
        QColor busyRed = QColor::fromRgba(LampRed);
        busyRed.setAlpha(110);
        of[Busy] = QBrush(ink);
        of[High] = QBrush(light);
        of[Unread] = QBrush(hatch, Qt::BDiagPattern);
        of[Lit] = QBrush(QColor::fromRgba(LampRed));
        // A lamp's busy column: pale red rather than the pins' solid ink.
        busyLamp = QBrush(busyRed);
    }
    QBrush busyLamp;
};

// A pin as a logic analyser draws it: a low baseline, a high level with a light fill below it,
// an edge where it changes.
void paintPin(QPainter &painter, const QRect &row, const std::vector<PixelColumn> &columns,
              int rowIndex, const QPalette &palette, const Brushes &brushes,
              const DrawnColumns &drawn)
{
    const int highY = row.top() + 4;
    const int lowY = row.bottom() - 4;
    const auto mask = ChangeStore::State(DiagramRows::bits(rowIndex) | ChangeStore::NoReadingBit);
    std::vector<QLine> lines;
    std::vector<Kind> kinds(columns.size(), Nothing);
    int stretchBegin = -1;
    int stretchY = 0;
    const auto endStretch = [&](int x) {
        if (stretchBegin >= 0)
            drawn.addLevel(lines, row.left(), stretchBegin, x, stretchY);
        stretchBegin = -1;
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const PixelColumn &column = columns[i];
        const int x = int(i);
        if (!column.covered) {
            endStretch(x);
            continue;
        }
        if (busy(column, mask)) {
            endStretch(x);
            kinds[i] = Busy;
            continue;
        }
        const bool wasReading = ChangeStore::isReading(column.first);
        if (column.changed & mask) {
            endStretch(x);
            if (wasReading && ChangeStore::isReading(column.last))
                drawn.addEdge(lines, row.left(), x, highY, x, lowY);
        }
        if (!ChangeStore::isReading(column.last)) {
            endStretch(x);
            kinds[i] = Unread;
            continue;
        }
        const bool isHigh = DiagramRows::high(column.last, rowIndex);
        if (isHigh)
            kinds[i] = High;
        const int y = isHigh ? highY : lowY;
        if (stretchBegin >= 0 && y != stretchY)
            endStretch(x);
        if (stretchBegin < 0) {
            stretchBegin = x;
            stretchY = y;
        }
    }
    endStretch(int(columns.size()));
    fillRuns(painter, kinds, row.left(), highY, lowY - highY + 1, brushes.of, drawn);
    painter.setPen(QPen(palette.color(QPalette::Text), 1));
    painter.drawLines(lines.data(), int(lines.size()));
}

void paintLamp(QPainter &painter, const QRect &row, const std::vector<PixelColumn> &columns,
               int rowIndex, const Brushes &brushes, const DrawnColumns &drawn)
{
    const ChangeStore::State mask = DiagramRows::bits(rowIndex);
    std::vector<Kind> kinds(columns.size(), Nothing);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const PixelColumn &column = columns[i];
        if (!column.covered)
            continue;
        if (busy(column, mask))
            kinds[i] = Busy;
        else if (DiagramRows::high(column.first, rowIndex) ||
                 DiagramRows::high(column.last, rowIndex))
            kinds[i] = Lit;
    }
    QBrush lampBrushes[KindCount];
    lampBrushes[Busy] = brushes.busyLamp;
    lampBrushes[Lit] = brushes.of[Lit];
    fillRuns(painter, kinds, row.left(), row.top() + 5, row.height() - 10, lampBrushes, drawn);
}

// A bus as a logic analyser draws it: two lines, crossed where the value changes, the number
// between two changes where it fits; hatched without a reading.
void paintValue(QPainter &painter, const QRect &row, const std::vector<PixelColumn> &columns,
                const QPalette &palette, const Brushes &brushes, const DrawnColumns &drawn)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // In rows made small the lines come nearer the row's edges, so that the digits still fit
    // between them.
    const int digits = metrics.capHeight();
    const int inset = std::clamp((row.height() - digits - 3) / 2, 1, 4);
    const int top = row.top() + inset;
    const int bottom = row.bottom() - inset;
    constexpr auto mask = ChangeStore::State(ChangeStore::ValueMask | ChangeStore::NoReadingBit);
    std::vector<QLine> lines;
    std::vector<Kind> kinds(columns.size(), Nothing);
    struct Label
    {
        int begin;
        int end;
        int value;
    };
    std::vector<Label> labels;
    int segmentBegin = -1;
    int segmentValue = 0;
    const auto endSegment = [&](int x) {
        if (segmentBegin >= 0) {
            drawn.addLevel(lines, row.left(), segmentBegin, x, top);
            drawn.addLevel(lines, row.left(), segmentBegin, x, bottom);
            if (drawn.meet(segmentBegin, x))
                labels.push_back({segmentBegin, x, segmentValue});
        }
        segmentBegin = -1;
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const PixelColumn &column = columns[i];
        const int x = int(i);
        if (!column.covered) {
            endSegment(x);
            continue;
        }
        if (busy(column, mask)) {
            endSegment(x);
            kinds[i] = Busy;
            continue;
        }
        if (!ChangeStore::isReading(column.last)) {
            endSegment(x);
            kinds[i] = Unread;
            continue;
        }
        if (column.changed & mask) {
            endSegment(x);
            drawn.addEdge(lines, row.left(), x - CrossingReach, top, x + CrossingReach, bottom);
            drawn.addEdge(lines, row.left(), x - CrossingReach, bottom, x + CrossingReach, top);
            segmentBegin = x + CrossingReach;
            segmentValue = ChangeStore::valueOf(column.last);
            continue;
        }
        if (segmentBegin < 0) {
            segmentBegin = x;
            segmentValue = ChangeStore::valueOf(column.last);
        }
    }
    endSegment(int(columns.size()));
    QBrush valueBrushes[KindCount];
    QColor busyColour = palette.color(QPalette::Text);
    busyColour.setAlpha(140);
    valueBrushes[Busy] = QBrush(busyColour);
    valueBrushes[Unread] = brushes.of[Unread];
    fillRuns(painter, kinds, row.left(), top, bottom - top + 1, valueBrushes, drawn);
    painter.setPen(QPen(palette.color(QPalette::Text), 1));
    painter.drawLines(lines.data(), int(lines.size()));
    // On a baseline that centres the digits between the lines, not the font's whole height.
    const int baseline = (top + bottom + 1 + digits) / 2;
    for (const Label &label : labels) {
        const QString text = QString::number(label.value);
        if (metrics.horizontalAdvance(text) + 6 > label.end - label.begin)
            continue;
        painter.drawText(QPoint(row.left() + label.begin + 3, baseline), text);
    }
}

int xOf(const QRect &traces, const ViewRange &view, AxisPlace axisTime)
{
    return int(traces.left() + view.fractionOf(axisTime) * traces.width());
}

// A cursor: a line through the rows and its time on the ruler, in a box of its own colour.
void paintCursor(QPainter &painter, const QRect &area, const QRect &traces,
                 const ChangeStore &store, const ViewRange &view, RecordTime at, const QPen &line,
                 const QColor &box, const QColor &text, int labelLine)
{
    const int x = xOf(traces, view, at);
    if (x < traces.left() || x > traces.right())
        return;
    painter.setPen(line);
    painter.drawLine(x, traces.top() - 4, x, traces.bottom());
    const QFontMetrics metrics = painter.fontMetrics();
    const QString time = StatusText::clock(store, at, false);
    const int width = metrics.horizontalAdvance(time) + 6;
    const int left = std::clamp(x - width / 2, traces.left(), area.right() - width);
    const QRect label(left, area.top() + 1 + labelLine * metrics.height(), width, metrics.height());
    painter.fillRect(label, box);
    painter.setPen(text);
    painter.drawText(label, Qt::AlignCenter, time);
}

void paintMarks(QPainter &painter, const QRect &area, const QRect &traces, const ChangeStore &store,
                const ViewRange &view, const QPalette &palette, const Marks &marks)
{
    if (marks.pulse && marks.chosenRow >= 0) {
        const QRect row = rowRect(traces, marks.chosenRow);
        const int left = std::max(xOf(traces, view, marks.pulse->begin), traces.left());
        const int right = std::min(xOf(traces, view, marks.pulse->end), traces.right());
        QColor found = palette.color(QPalette::Highlight);
        found.setAlpha(90);
        if (right >= left)
            painter.fillRect(QRect(left, row.top(), right - left + 1, row.height()), found);
    }
    const QColor highlight = palette.color(QPalette::Highlight);
    if (marks.second) {
        paintCursor(painter, area, traces, store, view, *marks.second,
                    QPen(palette.color(QPalette::Text), 1, Qt::DotLine),
                    palette.color(QPalette::Text), palette.color(QPalette::Base), 1);
    }
    if (marks.cursor) {
        paintCursor(painter, area, traces, store, view, *marks.cursor, QPen(highlight, 1),
                    highlight, palette.color(QPalette::HighlightedText), 0);
    }
}

} // namespace

QRect traceArea(const QRect &area, const QFontMetrics &metrics)
{
    int labelWidth = 0;
    for (int row = 0; row < DiagramRows::Count; ++row)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(DiagramRows::label(row)));
    const int left = area.left() + labelWidth + 2 * Margin;
    const int top = area.top() + rulerHeight(metrics);
    const int rowHeight = std::clamp((area.bottom() + 1 - BottomMargin - top) / DiagramRows::Count,
                                     SmallestRowHeight, RowHeight);
    return QRect(left, top, std::max(area.right() - Margin - left + 1, 1),
                 DiagramRows::Count * rowHeight);
}

int heightFor(const QFontMetrics &metrics, bool smallest)
{
    return rulerHeight(metrics) + DiagramRows::Count * (smallest ? SmallestRowHeight : RowHeight) +
           BottomMargin;
}

QRect rowRect(const QRect &traces, int row)
{
    const int rowHeight = traces.height() / DiagramRows::Count;
    return QRect(traces.left(), traces.top() + row * rowHeight, traces.width(), rowHeight);
}

int rowAt(const QRect &traces, int y)
{
    if (y < traces.top() || y > traces.bottom())
        return -1;
    return (y - traces.top()) / (traces.height() / DiagramRows::Count);
}

int valueReach(const QFontMetrics &metrics)
{
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QString(3, QChar(digit))));
    // A number is drawn 3 pixels into its stretch, with 3 to spare; kerning may add a little.
    return widest + 6 + CrossingReach + 2;
}

void paint(QPainter &painter, const QRect &area, const ChangeStore &store, const ViewRange &view,
           const QPalette &palette, const QRegion &exposed, const Marks &marks)
{
    paint(painter, area, traceArea(area, painter.fontMetrics()), store, view, palette, exposed,
          marks);
}

void paint(QPainter &painter, const QRect &area, const QRect &traces, const ChangeStore &store,
           const ViewRange &view, const QPalette &palette, const QRegion &exposed,
           const Marks &marks)
{
    for (const QRect &rect : exposed.intersected(area))
        painter.fillRect(rect, palette.color(QPalette::Window));
    for (const QRect &rect : exposed.intersected(traces))
        painter.fillRect(rect, palette.color(QPalette::Base));

    // Text costs the most: the labels are drawn only where they are to be seen.
    for (int row = 0; row < DiagramRows::Count; ++row) {
        const QRect place = rowRect(traces, row);
        const QRect label(area.left() + Margin / 2, place.top(),
                          traces.left() - area.left() - Margin, place.height());
        if (!exposed.intersects(label))
            continue;
        const bool chosen = row == marks.chosenRow;
        if (chosen)
            painter.fillRect(label, palette.color(QPalette::Highlight));
        painter.setPen(palette.color(chosen ? QPalette::HighlightedText : QPalette::WindowText));
        painter.drawText(label.adjusted(Margin / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         DiagramRows::label(row));
    }

    const std::vector<PixelColumn> columns =
        pixelColumns(store, view.start(), view.span() / traces.width(), traces.width());
    const Brushes brushes(palette);
    paintRuler(painter, area, traces, store, view, palette, exposed);
    for (int row = 0; row < DiagramRows::Count; ++row) {
        const QRect place = rowRect(traces, row);
        const DrawnColumns drawn(exposed, place, CrossingReach);
        if (drawn.empty())
            continue;
        if (row == DiagramRows::Value)
            paintValue(painter, place, columns, palette, brushes, drawn);
        else if (row < DiagramRows::FirstLamp)
            paintPin(painter, place, columns, row, palette, brushes, drawn);
        else
            paintLamp(painter, place, columns, row, brushes, drawn);
    }
    paintAckMarks(painter, rowRect(traces, DiagramRows::FirstPin), exposed, store, view, palette);
    // The rows apart, over the labels' column too.
    QColor separator = palette.color(QPalette::Mid);
    separator.setAlpha(140);
    painter.setPen(separator);
    for (int row = 1; row < DiagramRows::Count; ++row) {
        const int y = rowRect(traces, row).top();
        const QRect line(area.left() + Margin / 2, y, traces.right() - area.left() - Margin / 2 + 1,
                         1);
        for (const QRect &rect : exposed.intersected(line))
            painter.drawLine(rect.left(), y, rect.right(), y);
    }
    paintMarks(painter, area, traces, store, view, palette, marks);
}

} // namespace TimingDiagram
