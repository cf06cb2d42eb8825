#pragma once

#include "history_view/axis_place.h"
#include "vocabulary/record_time.h"

#include <QString>

#include <vector>

// The steps of the time axis: the shortest of 1, 2, 5 ... ms, 1, 2, 5, 10, 15, 30 s and
// minutes, 1, 2, 3, 6, 12 hours and whole days that leaves minimumPixels between two marks.
RecordDuration rulerStep(AxisLength perPixel, double minimumPixels);

struct RulerMark
{
    RecordTime clock;
    QString time; // hh:mm:ss in local time, with milliseconds below a second's step
    QString date; // dd.MM.yyyy where the date is to be shown, otherwise empty
};

// The marks from begin to end (clock times) at whole steps of local time. With withDates, the
// first mark and each on a new day carry the date.
std::vector<RulerMark> rulerMarks(RecordTime begin, RecordTime end, RecordDuration step,
                                  bool withDates);
