#pragma once

#include "history_view/axis_place.h"

// Places and lengths of the diagram's axis in milliseconds, as the tests' tables count them,
// compared as numbers are, within their precision.
using AxisMsecs = std::chrono::duration<double, std::milli>;

inline AxisPlace axisAt(double msecs)
{
    return AxisPlace(AxisMsecs(msecs));
}

inline double msecsOf(AxisPlace place)
{
    return AxisMsecs(place.time_since_epoch()).count();
}

inline double msecsOf(AxisLength length)
{
    return AxisMsecs(length).count();
}
