#pragma once

#include <QLine>

#include <utility>
#include <vector>

class QRect;
class QRegion;

// The columns of a row of the diagram to be drawn anew, each range from and up to but not
// including its end, counted from the row's left edge. A row is worked out over all its
// columns, whose states follow on from each other, and only what meets these is drawn, with
// what reaches into them from beside.
class DrawnColumns
{
public:
    // The columns of row within exposed, and reach more on either side.
    DrawnColumns(const QRegion &exposed, const QRect &row, int reach);

    bool empty() const { return ranges_.empty(); }
    bool meet(int begin, int end) const;
    // The parts of the columns from begin up to end that are drawn: a long level or fill costs
    // as much outside the exposed region as inside.
    template <typename Draw> void parts(int begin, int end, const Draw &draw) const
    {
        for (const auto &[from, to] : ranges_) {
            if (std::max(begin, from) < std::min(end, to))
                draw(std::max(begin, from), std::min(end, to));
        }
    }
    // A level from column begin to column end, both included, at y; left is the row's.
    void addLevel(std::vector<QLine> &lines, int left, int begin, int end, int y) const;
    // A short line from column begin to column end, both included.
    void addEdge(std::vector<QLine> &lines, int left, int begin, int y1, int end, int y2) const;

private:
    std::vector<std::pair<int, int>> ranges_;
};
