#include "history_view/pixel_columns.h"

#include "vocabulary/tick.h"

namespace {

// A column with more changes than this finds its end by binary search; fewer are walked.
constexpr std::size_t WalkedChanges = 8;

} // namespace

std::vector<PixelColumn> pixelColumns(const ChangeStore &store, AxisPlace start,
                                      AxisLength perPixel, int width)
{
    using std::chrono::ceil;
    std::vector<PixelColumn> columns(std::size_t(std::max(width, 0)));
    std::size_t next = store.firstFrom(ceil<RecordDuration>(start));
    ChangeStore::State state = 0;
    if (next > 0)
        state = store.stateAt(next - 1);
    else if (!store.empty())
        state = store.stateAt(0);
    const std::vector<ChangeStore::Run> &runs = store.runs();
    std::size_t run = 0;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const AxisPlace left = start + double(column) * perPixel;
        const AxisPlace right = left + perPixel;
        // Changes at whole instants: those before right are those before its ceiling.
        const RecordTime limit = ceil<RecordDuration>(right);
        std::size_t end = next;
        while (end < store.size() && end < next + WalkedChanges && store.time(end) < limit)
            ++end;
        if (end == next + WalkedChanges)
            end = store.firstFrom(limit, end);
        PixelColumn &shown = columns[column];
        shown.first = state;
        shown.changes = std::uint32_t(end - next);
        shown.changed = 0;
        if (end > next) {
            // Into the first change from the state before, then among the changes.
            shown.changed = ChangeStore::State((state ^ store.stateAt(next)) |
                                               store.changedWithin(next, end - 1));
            state = store.stateAt(end - 1);
        }
        shown.last = state;
        next = end;
        // A run's last reading stands for its tick.
        while (run < runs.size() && AxisPlace(runs[run].end + Tick) <= left)
            ++run;
        shown.covered = run < runs.size() && AxisPlace(runs[run].begin) < right;
    }
    return columns;
}
