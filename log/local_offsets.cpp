#include "log/local_offsets.h"

#include "log/floor_div.h"

#include <QDateTime>

namespace {

constexpr std::int64_t QuarterHour = 15 * 60'000;

int lookUp(std::int64_t clock)
{
    return QDateTime::fromMSecsSinceEpoch(clock, Qt::LocalTime).offsetFromUtc();
}

} // namespace

int LocalOffsets::at(std::int64_t clock)
{
    const std::int64_t quarter = floorDiv(clock, QuarterHour);
    if (quarter != quarter_) {
        quarter_ = quarter;
        const int first = lookUp(quarter * QuarterHour);
        steady_ = first == lookUp((quarter + 1) * QuarterHour - 1);
        offset_ = first;
    }
    return steady_ ? offset_ : lookUp(clock);
}
