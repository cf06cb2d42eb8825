#include "history_view/drawn_columns.h"

#include <QRect>
#include <QRegion>

#include <algorithm>

DrawnColumns::DrawnColumns(const QRegion &exposed, const QRect &row, int reach)
{
    for (const QRect &rect : exposed.intersected(row))
        ranges_.emplace_back(rect.left() - row.left() - reach,
                             rect.right() + 1 - row.left() + reach);
}

bool DrawnColumns::meet(int begin, int end) const
{
    return std::any_of(ranges_.begin(), ranges_.end(), [begin, end](const auto &range) {
        return begin < range.second && end > range.first;
    });
}

void DrawnColumns::addLevel(std::vector<QLine> &lines, int left, int begin, int end, int y) const
{
    parts(begin, end + 1,
          [&](int from, int to) { lines.emplace_back(left + from, y, left + to - 1, y); });
}

void DrawnColumns::addEdge(std::vector<QLine> &lines, int left, int begin, int y1, int end,
                           int y2) const
{
    if (meet(begin, end + 1))
        lines.emplace_back(left + begin, y1, left + end, y2);
}
