#include "measuring/cursor_steps.h"

#include "record/change_store.h"
#include "record/diagram_rows.h"

#include <algorithm>

namespace {

ChangeStore::State stepBits(int row)
{
    return ChangeStore::State(DiagramRows::bits(row) | ChangeStore::NoReadingBit);
}

std::optional<std::int64_t> earlier(std::optional<std::int64_t> a, std::optional<std::int64_t> b)
{
    if (!a || !b)
        return a ? a : b;
    return std::min(*a, *b);
}

std::optional<std::int64_t> later(std::optional<std::int64_t> a, std::optional<std::int64_t> b)
{
    if (!a || !b)
        return a ? a : b;
    return std::max(*a, *b);
}

} // namespace

std::optional<std::int64_t> nextStep(const ChangeStore &store, int row, std::int64_t after)
{
    std::optional<std::int64_t> found;
    const std::size_t change = store.nextChangeOf(stepBits(row), store.firstFrom(after + 1));
    if (change < store.size())
        found = store.time(change);
    const std::vector<ChangeStore::Run> &runs = store.runs();
    const auto run = std::partition_point(
        runs.begin(), runs.end(), [after](const ChangeStore::Run &r) { return r.end <= after; });
    if (run != runs.end())
        found = earlier(found, run->begin > after ? run->begin : run->end);
    return found;
}

std::optional<std::int64_t> previousStep(const ChangeStore &store, int row, std::int64_t before)
{
    std::optional<std::int64_t> found;
    const std::size_t change = store.previousChangeOf(stepBits(row), store.firstFrom(before));
    if (change < store.size())
        found = store.time(change);
    const std::vector<ChangeStore::Run> &runs = store.runs();
    const auto run = std::partition_point(
        runs.begin(), runs.end(), [before](const ChangeStore::Run &r) { return r.begin < before; });
    if (run != runs.begin()) {
        const ChangeStore::Run &last = *std::prev(run);
        found = later(found, last.end < before ? last.end : last.begin);
    }
    return found;
}
