#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The steps of the time axis: the shortest of 1, 2, 5 ... ms, 1, 2, 5, 10, 15, 30 s and
// minutes, 1, 2, 3, 6, 12 hours and whole days that leaves minimumPixels between two marks.
std::int64_t rulerStep(double msecsPerPixel, double minimumPixels);

struct RulerMark
{
    std::int64_t clock; // milliseconds since the epoch
    QString time;       // hh:mm:ss in local time, with milliseconds below a second's step
    QString date;       // dd.MM.yyyy where the date is to be shown, otherwise empty
};

// The marks from begin to end (clock times) at whole steps of local time. With withDates, the
// first mark and each on a new day carry the date.
std::vector<RulerMark> rulerMarks(std::int64_t begin, std::int64_t end, std::int64_t step,
                                  bool withDates);
