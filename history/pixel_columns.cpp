#include "pixel_columns.h"

#include <cmath>

std::vector<PixelColumn> pixelColumns(const ChangeStore &store, double start, double msecsPerPixel,
                                      int width)
{
    std::vector<PixelColumn> columns(std::size_t(std::max(width, 0)));
    std::size_t next = store.firstFrom(std::int64_t(std::ceil(start)));
    ChangeStore::State state = 0;
    if (next > 0)
        state = store.stateAt(next - 1);
    else if (!store.empty())
        state = store.stateAt(0);
    const std::vector<ChangeStore::Run> &runs = store.runs();
    std::size_t run = 0;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const double left = start + double(column) * msecsPerPixel;
        const double right = left + msecsPerPixel;
        PixelColumn &shown = columns[column];
        shown.first = state;
        shown.changed = 0;
        shown.changes = 0;
        for (; next < store.size() && double(store.time(next)) < right; ++next) {
            const ChangeStore::State now = store.stateAt(next);
            shown.changed |= ChangeStore::State(state ^ now);
            state = now;
            ++shown.changes;
        }
        shown.last = state;
        while (run < runs.size() && double(runs[run].end) < left)
            ++run;
        shown.covered = run < runs.size() && double(runs[run].begin) < right;
    }
    return columns;
}
