#include "history_view/axis_place.h"

#include <cmath>

namespace {

// The place in steps from the epoch.
double stepsOf(AxisPlace place, RecordDuration step)
{
    return place.time_since_epoch() / AxisLength(step);
}

RecordTime instantAt(double steps, RecordDuration step)
{
    return RecordTime(step * std::int64_t(steps));
}

} // namespace

RecordTime instantFrom(AxisPlace place, RecordDuration step)
{
    return instantAt(std::ceil(stepsOf(place, step)), step);
}

RecordTime instantUntil(AxisPlace place, RecordDuration step)
{
    return instantAt(std::floor(stepsOf(place, step)), step);
}

RecordTime nearestInstant(AxisPlace place, RecordDuration step)
{
    return RecordTime(step * std::llround(stepsOf(place, step)));
}
