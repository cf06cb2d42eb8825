#include "log/local_offsets.h"

#include "log/floor_div.h"

#include <QDateTime>

namespace {

constexpr std::int64_t QuarterHour = 15 * 60'000;
constexpr std::int64_t Day = 24 * 60 * 60'000;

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

std::int64_t localDay(std::int64_t clock, LocalOffsets &offsets)
{
    return floorDiv(clock + std::int64_t(offsets.at(clock)) * 1000, Day);
}

bool spansMidnight(std::int64_t begin, std::int64_t end)
{
    LocalOffsets offsets;
    return localDay(begin, offsets) != localDay(end, offsets);
}

bool localTimeRepeats(std::int64_t clock)
{
    // Offsets change by two hours at most: another instant of the same local time has the
    // offset in force a few hours before or after.
    constexpr std::int64_t Around = 3 * 60 * 60'000;
    const int offset = lookUp(clock);
    for (const std::int64_t near : {clock - Around, clock + Around}) {
        const int other = lookUp(near);
        const std::int64_t twin = clock + std::int64_t(offset - other) * 1000;
        if (other != offset && lookUp(twin) == other)
            return true;
    }
    return false;
}
