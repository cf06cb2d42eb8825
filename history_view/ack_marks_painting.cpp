#include "history_view/ack_marks_painting.h"

#include "history_view/view_range.h"
#include "record/change_store.h"

#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

void paintAckMarks(QPainter &painter, const QRect &row, const QRegion &exposed,
                   const ChangeStore &store, const ViewRange &view, const QPalette &palette)
{
    const std::vector<ChangeStore::AckMark> &marks = store.ackMarks();
    const QRegion drawn = exposed.intersected(row);
    if (marks.empty() || drawn.isEmpty())
        return;
    const double perPixel = view.span() / row.width();
    std::vector<int> columns;
    for (std::size_t next = store.firstAckMarkFrom(std::int64_t(std::ceil(view.start())));
         next < marks.size();) {
        const auto column = int(std::floor((double(marks[next].time) - view.start()) / perPixel));
        if (column >= row.width())
            break;
        columns.push_back(column);
        // The first wake-up past this column, at least the next one: the column's end, a sum at
        // the axis's magnitude, can round down onto this wake-up's millisecond.
        next = std::max(next + 1, store.firstAckMarkFrom(std::int64_t(
                                      std::ceil(view.start() + (column + 1) * perPixel))));
    }
    // The highlight's colour stands apart from the levels' ink on any theme.
    const QColor colour = palette.color(QPalette::Highlight);
    painter.save();
    painter.setClipRegion(drawn, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    for (const int column : columns) {
        const int x = row.left() + column;
        painter.drawLine(x, row.top() + 1, x, row.bottom() - 1);
        // A small arrow at the top, pointing down at the edge.
        const QPolygon arrow({QPoint(x - AckMarkReach, row.top() + 1),
                              QPoint(x + AckMarkReach, row.top() + 1),
                              QPoint(x, row.top() + 1 + AckMarkReach)});
        painter.drawPolygon(arrow);
    }
    painter.restore();
}
