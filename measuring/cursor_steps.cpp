/*
 * Finds the instant a cursor moves to in a row, strictly after or before a given time. Two
 * candidates are taken from the store, the nearest change of the row's bits and the nearest begin
 * or end of a run, and the one closer to the cursor wins. An empty result means that neither
 * exists on that side.
 */
#include "measuring/cursor_steps.h"

#include "record/change_store.h"
#include "record/diagram_rows.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

ChangeStore::State stepBits(int row)
{
    // Losing or regaining the reading counts as a change of every row, so its bit joins the row's
    // own.
    return ChangeStore::State(DiagramRows::bits(row) | ChangeStore::NoReadingBit);
}

std::optional<RecordTime> earlier(std::optional<RecordTime> a, std::optional<RecordTime> b)
{
    if (!a || !b)
        return a ? a : b;
    return std::min(*a, *b);
}

std::optional<RecordTime> later(std::optional<RecordTime> a, std::optional<RecordTime> b)
{
    if (!a || !b)
        return a ? a : b;
    return std::max(*a, *b);
}

} // namespace

std::optional<RecordTime> nextStep(const ChangeStore &store, int row, RecordTime after)
{
    std::optional<RecordTime> found;
    // One microsecond on, so that a change exactly at after is not found again and the cursor
    // cannot stay where it is.
    const std::size_t change = store.nextChangeOf(stepBits(row), store.firstFrom(after + 1us));
    if (change < store.size())
        found = store.time(change);
    const std::vector<ChangeStore::Run> &runs = store.runs();
    const auto run = std::partition_point(
        runs.begin(), runs.end(), [after](const ChangeStore::Run &r) { return r.end <= after; });
    // This is the first run that ends past after. With a run from 10 to 20, a cursor at 5 goes to
    // 10, and one at 10 or 15 goes to 20.
    if (run != runs.end())
        found = earlier(found, run->begin > after ? run->begin : run->end);
    return found;
}

std::optional<RecordTime> previousStep(const ChangeStore &store, int row, RecordTime before)
{
    std::optional<RecordTime> found;
    const std::size_t change = store.previousChangeOf(stepBits(row), store.firstFrom(before));
    if (change < store.size())
        found = store.time(change);
    const std::vector<ChangeStore::Run> &runs = store.runs();
    const auto run = std::partition_point(
        runs.begin(), runs.end(), [before](const ChangeStore::Run &r) { return r.begin < before; });
    if (run != runs.begin()) {
        const ChangeStore::Run &last = *std::prev(run);
        // This is the last run that begins ahead of before. With a run from 10 to 20, a cursor at
        // 25 goes to 20, and one at 20 or 15 goes to 10.
        found = later(found, last.end < before ? last.end : last.begin);
    }
    return found;
}
