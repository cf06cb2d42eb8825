#pragma once

#include "vocabulary/record_time.h"

#include <chrono>

// A place on the diagram's axis, which the view's arithmetic puts between the record's instants
// as often as on them, and a length of the axis, as a pixel's. A record time is such a place;
// a place becomes an instant only by rounding to whole steps of the record.
using AxisLength = std::chrono::duration<double, std::milli>;
using AxisPlace = std::chrono::time_point<std::chrono::system_clock, AxisLength>;

// The first instant at or after the place, the last at or before it, and the nearest one
// (halves away from zero), at whole steps.
RecordTime instantFrom(AxisPlace place, RecordDuration step);
RecordTime instantUntil(AxisPlace place, RecordDuration step);
RecordTime nearestInstant(AxisPlace place, RecordDuration step);
