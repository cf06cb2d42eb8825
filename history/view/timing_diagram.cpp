#include "timing_diagram.h"

#include "change_store.h"
#include "lamp_red.h"
#include "pixel_columns.h"
#include "ruler_painting.h"
#include "status_pins.h"
#include "view_range.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPalette>

#include <vector>

namespace TimingDiagram {

namespace {

constexpr int RowHeight = 24;
constexpr int Margin = 6;
constexpr int ValueRow = 0;
constexpr int FirstPinRow = 1;
constexpr int FirstLampRow = FirstPinRow + int(StatusPins.size());

int rulerHeight(const QFontMetrics &metrics)
{
    return 2 * metrics.height() + Margin;
}

// A bit of the state and whether it stands for a high level.
struct Trace
{
    ChangeStore::State mask;
    bool inverted;
};

Trace traceOf(int row)
{
    if (row < FirstLampRow) {
        const StatusPin &pin = StatusPins[std::size_t(row - FirstPinRow)];
        return {ChangeStore::valueBit(pin.bit), pin.inverted};
    }
    return {ChangeStore::lampBit(std::size_t(row - FirstLampRow)), false};
}

bool high(ChangeStore::State state, Trace trace)
{
    return ((state & trace.mask) != 0) != trace.inverted;
}

bool busy(const PixelColumn &column, ChangeStore::State mask)
{
    return column.changes > 1 && (column.changed & mask) != 0;
}

// Neighbouring columns of the same kind become one rectangle.
void fillRuns(QPainter &painter, const std::vector<int> &kinds, int left, int top, int height,
              const QColor *colours)
{
    std::size_t begin = 0;
    for (std::size_t x = 1; x <= kinds.size(); ++x) {
        if (x < kinds.size() && kinds[x] == kinds[begin])
            continue;
        if (colours[kinds[begin]].isValid())
            painter.fillRect(left + int(begin), top, int(x - begin), height, colours[kinds[begin]]);
        begin = x;
    }
}

void paintPin(QPainter &painter, const QRect &row, const std::vector<PixelColumn> &columns,
              Trace trace, const QPalette &palette)
{
    const int highY = row.top() + 4;
    const int lowY = row.bottom() - 4;
    std::vector<QLine> lines;
    std::vector<int> kinds(columns.size(), 0);
    int stretchBegin = -1;
    int stretchY = 0;
    const auto endStretch = [&](int x) {
        if (stretchBegin >= 0)
            lines.emplace_back(row.left() + stretchBegin, stretchY, row.left() + x, stretchY);
        stretchBegin = -1;
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const PixelColumn &column = columns[i];
        const int x = int(i);
        if (!column.covered) {
            endStretch(x);
            continue;
        }
        if (busy(column, trace.mask)) {
            endStretch(x);
            kinds[i] = 1;
            continue;
        }
        const int y = high(column.last, trace) ? highY : lowY;
        if (column.changed & trace.mask) {
            endStretch(x);
            lines.emplace_back(row.left() + x, highY, row.left() + x, lowY);
        }
        if (stretchBegin >= 0 && y != stretchY)
            endStretch(x);
        if (stretchBegin < 0) {
            stretchBegin = x;
            stretchY = y;
        }
    }
    endStretch(int(columns.size()));
    const QColor colours[] = {QColor(), palette.color(QPalette::Text)};
    fillRuns(painter, kinds, row.left(), highY, lowY - highY + 1, colours);
    painter.setPen(QPen(palette.color(QPalette::Text), 1));
    painter.drawLines(lines.data(), int(lines.size()));
}

void paintLamp(QPainter &painter, const QRect &row, const std::vector<PixelColumn> &columns,
               Trace trace)
{
    std::vector<int> kinds(columns.size(), 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const PixelColumn &column = columns[i];
        if (!column.covered)
            continue;
        if (busy(column, trace.mask))
            kinds[i] = 2;
        else if (high(column.first, trace) || high(column.last, trace))
            kinds[i] = 1;
    }
    QColor busyRed = QColor::fromRgba(LampRed);
    busyRed.setAlpha(110);
    const QColor colours[] = {QColor(), QColor::fromRgba(LampRed), busyRed};
    fillRuns(painter, kinds, row.left(), row.top() + 5, row.height() - 10, colours);
}

// A bus as a logic analyser draws it: two lines, crossed where the value changes, the number
// between two changes where it fits.
void paintValue(QPainter &painter, const QRect &row, const std::vector<PixelColumn> &columns,
                const QPalette &palette)
{
    const int top = row.top() + 4;
    const int bottom = row.bottom() - 4;
    std::vector<QLine> lines;
    std::vector<int> kinds(columns.size(), 0);
    const QFontMetrics metrics = painter.fontMetrics();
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
            lines.emplace_back(row.left() + segmentBegin, top, row.left() + x, top);
            lines.emplace_back(row.left() + segmentBegin, bottom, row.left() + x, bottom);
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
        if (busy(column, ChangeStore::ValueMask)) {
            endSegment(x);
            kinds[i] = 1;
            continue;
        }
        if (column.changed & ChangeStore::ValueMask) {
            endSegment(x);
            const int from = row.left() + x - 3;
            const int to = row.left() + x + 3;
            lines.emplace_back(from, top, to, bottom);
            lines.emplace_back(from, bottom, to, top);
            segmentBegin = x + 3;
            segmentValue = ChangeStore::valueOf(column.last);
            continue;
        }
        if (segmentBegin < 0) {
            segmentBegin = x;
            segmentValue = ChangeStore::valueOf(column.last);
        }
    }
    endSegment(int(columns.size()));
    QColor busyColour = palette.color(QPalette::Text);
    busyColour.setAlpha(140);
    const QColor colours[] = {QColor(), busyColour};
    fillRuns(painter, kinds, row.left(), top, bottom - top + 1, colours);
    painter.setPen(QPen(palette.color(QPalette::Text), 1));
    painter.drawLines(lines.data(), int(lines.size()));
    for (const Label &label : labels) {
        const QString text = QString::number(label.value);
        if (metrics.horizontalAdvance(text) + 6 > label.end - label.begin)
            continue;
        painter.drawText(
            QRect(row.left() + label.begin + 3, top, label.end - label.begin - 3, bottom - top),
            Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

} // namespace

QRect traceArea(const QRect &area, const QFontMetrics &metrics)
{
    int labelWidth = 0;
    for (int row = 0; row < RowCount; ++row)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(rowLabel(row)));
    const int left = area.left() + labelWidth + 2 * Margin;
    const int top = area.top() + rulerHeight(metrics);
    return QRect(left, top, std::max(area.right() - Margin - left + 1, 1), RowCount * RowHeight);
}

QRect rowRect(const QRect &traces, int row)
{
    return QRect(traces.left(), traces.top() + row * RowHeight, traces.width(), RowHeight);
}

QString rowLabel(int row)
{
    if (row == ValueRow)
        return QStringLiteral("Wert");
    if (row < FirstLampRow) {
        const StatusPin &pin = StatusPins[std::size_t(row - FirstPinRow)];
        return QStringLiteral("Pin %1 %2").arg(pin.pin).arg(QLatin1String(pin.signal));
    }
    return QStringLiteral("Lampe %1").arg(row - FirstLampRow + 1);
}

void paint(QPainter &painter, const QRect &area, const ChangeStore &store, const ViewRange &view,
           const QPalette &palette, const QRect &exposed)
{
    painter.fillRect(area & exposed, palette.color(QPalette::Window));
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect traces = traceArea(area, metrics);
    painter.fillRect(traces & exposed, palette.color(QPalette::Base));

    painter.setPen(palette.color(QPalette::WindowText));
    // Text costs the most: the labels are drawn only where they are to be seen.
    for (int row = 0; row < RowCount && exposed.left() < traces.left(); ++row) {
        const QRect place = rowRect(traces, row);
        painter.drawText(
            QRect(area.left() + Margin, place.top(), traces.left() - area.left(), place.height()),
            Qt::AlignLeft | Qt::AlignVCenter, rowLabel(row));
    }

    const std::vector<PixelColumn> columns =
        pixelColumns(store, view.start(), view.span() / traces.width(), traces.width());
    paintRuler(painter, area, traces, store, view, palette);
    paintValue(painter, rowRect(traces, ValueRow), columns, palette);
    for (int row = FirstPinRow; row < FirstLampRow; ++row)
        paintPin(painter, rowRect(traces, row), columns, traceOf(row), palette);
    for (int row = FirstLampRow; row < RowCount; ++row)
        paintLamp(painter, rowRect(traces, row), columns, traceOf(row));
}

QString describe(const ChangeStore &store, std::int64_t axisTime)
{
    const QString when = QDateTime::fromMSecsSinceEpoch(store.clockTime(axisTime), Qt::LocalTime)
                             .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    const std::size_t next = store.firstFrom(axisTime + 1);
    if (next == 0 || !store.covered(axisTime))
        return when + QStringLiteral("\nkeine Werte");
    const ChangeStore::State state = store.stateAt(next - 1);
    const int value = ChangeStore::valueOf(state);
    QStringList lines{when, QStringLiteral("Wert %1").arg(value)};
    for (const StatusPin &pin : StatusPins) {
        lines << QStringLiteral("Pin %1 %2: %3")
                     .arg(pin.pin)
                     .arg(QLatin1String(pin.signal))
                     .arg(pinLevel(value, pin) ? QStringLiteral("hoch") : QStringLiteral("tief"));
    }
    QStringList lamps;
    const LampSet lit = ChangeStore::litOf(state);
    for (std::size_t lamp = 0; lamp < lit.size(); ++lamp) {
        if (lit.test(lamp))
            lamps << QString::number(lamp + 1);
    }
    lines << QStringLiteral("Lampen: %1")
                 .arg(lamps.isEmpty() ? QStringLiteral("keine") : lamps.join(QStringLiteral(", ")));
    return lines.join(u'\n');
}

} // namespace TimingDiagram
