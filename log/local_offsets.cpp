#include "log/local_offsets.h"

#include <QDateTime>

namespace {

using namespace std::chrono;

using QuarterHours = duration<std::int64_t, std::ratio<15 * 60>>;

int lookUp(RecordTime clock)
{
    return QDateTime::fromMSecsSinceEpoch(floor<milliseconds>(clock).time_since_epoch().count(),
                                          Qt::LocalTime)
        .offsetFromUtc();
}

} // namespace

int LocalOffsets::at(RecordTime clock)
{
    const std::int64_t quarter = floor<QuarterHours>(clock.time_since_epoch()).count();
    if (quarter != quarter_) {
        quarter_ = quarter;
        const RecordTime start(QuarterHours{quarter});
        const int first = lookUp(start);
        steady_ = first == lookUp(start + QuarterHours{1} - milliseconds{1});
        offset_ = first;
    }
    return steady_ ? offset_ : lookUp(clock);
}

std::int64_t localDay(RecordTime clock, LocalOffsets &offsets)
{
    return floor<days>(clock.time_since_epoch() + seconds{offsets.at(clock)}).count();
}

bool spansMidnight(RecordTime begin, RecordTime end)
{
    LocalOffsets offsets;
    return localDay(begin, offsets) != localDay(end, offsets);
}

bool localTimeRepeats(RecordTime clock)
{
    // Offsets change by two hours at most: another instant of the same local time has the
    // offset in force a few hours before or after.
    constexpr hours Around{3};
    const int offset = lookUp(clock);
    for (const RecordTime near : {clock - Around, clock + Around}) {
        const int other = lookUp(near);
        const RecordTime twin = clock + seconds{offset - other};
        if (other != offset && lookUp(twin) == other)
            return true;
    }
    return false;
}
