#include "history_view/ruler_painting.h"

#include "history_view/ruler.h"
#include "history_view/view_range.h"
#include "log/local_offsets.h"
#include "record/change_store.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::time_point_cast;

int xOf(const QRect &traces, const ViewRange &view, AxisPlace axisTime)
{
    return int(traces.left() + view.fractionOf(axisTime) * traces.width());
}

} // namespace

bool rulerShowsDates(const ChangeStore &store, const ViewRange &view)
{
    return spansMidnight(
        store.clockTime(time_point_cast<milliseconds>(view.start())),
        store.clockTime(time_point_cast<milliseconds>(view.start() + view.span())));
}

int rulerLabelWidth(const QFontMetrics &metrics)
{
    QChar widest = u'0';
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    // Kerning may add a little.
    return metrics.horizontalAdvance(QStringLiteral("00:00:00.000").replace(u'0', widest)) + 4;
}

void paintRuler(QPainter &painter, const QRect &area, const QRect &traces, const ChangeStore &store,
                const ViewRange &view, const QPalette &palette, const QRegion &exposed)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const AxisLength perPixel = view.span() / traces.width();
    const RecordDuration step =
        rulerStep(perPixel, metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
    const RecordTime viewBegin = time_point_cast<milliseconds>(view.start());
    const RecordTime viewEnd = time_point_cast<milliseconds>(view.start() + view.span());
    const bool dated = rulerShowsDates(store, view);

    std::vector<RecordTime> edges{viewBegin};
    for (const ChangeStore::ClockJump &jump : store.clockJumps()) {
        if (jump.at > viewBegin && jump.at < viewEnd)
            edges.push_back(jump.at);
    }
    edges.push_back(viewEnd);

    QColor grid = palette.color(QPalette::Mid);
    grid.setAlpha(90);
    const int top = area.top();
    int lastLabelEnd = std::numeric_limits<int>::min();
    for (std::size_t segment = 0; segment + 1 < edges.size(); ++segment) {
        const RecordDuration shift = edges[segment] - store.clockTime(edges[segment]);
        for (const RulerMark &mark :
             rulerMarks(edges[segment] - shift, edges[segment + 1] - shift, step, dated)) {
            const int x = xOf(traces, view, mark.clock + shift);
            if (exposed.intersects(QRect(x, traces.top() - 4, 1, traces.height() + 4))) {
                painter.setPen(grid);
                painter.drawLine(x, traces.top(), x, traces.bottom());
                painter.setPen(palette.color(QPalette::WindowText));
                painter.drawLine(x, traces.top() - 4, x, traces.top() - 1);
            }
            const int width = std::max(metrics.horizontalAdvance(mark.time),
                                       metrics.horizontalAdvance(mark.date));
            const int left = x - width / 2;
            // Whole labels only, over the traces: the labels' column is not drawn again.
            if (left < lastLabelEnd + 4 || left < traces.left() || left + width > area.right())
                continue;
            lastLabelEnd = left + width;
            if (!exposed.intersects(QRect(left, top, width, 2 * metrics.height())))
                continue;
            painter.drawText(left, top + metrics.ascent() + 1, mark.time);
            if (!mark.date.isEmpty())
                painter.drawText(left, top + metrics.height() + metrics.ascent() + 1, mark.date);
        }
    }
    // Where the clock was set back, a dashed line through all rows.
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2, Qt::DashLine));
    for (std::size_t edge = 1; edge + 1 < edges.size(); ++edge) {
        const int x = xOf(traces, view, edges[edge]);
        painter.drawLine(x, area.top(), x, traces.bottom());
    }
}
