#include "ruler.h"

#include <QDateTime>

#include <array>
#include <cmath>

namespace {

constexpr std::int64_t Second = 1000;
constexpr std::int64_t Minute = 60 * Second;
constexpr std::int64_t Hour = 60 * Minute;
constexpr std::int64_t Day = 24 * Hour;

constexpr std::array<std::int64_t, 27> Steps = {
    1,           2,        5,          10,         20,          50,          100,
    200,         500,      Second,     2 * Second, 5 * Second,  10 * Second, 15 * Second,
    30 * Second, Minute,   2 * Minute, 5 * Minute, 10 * Minute, 15 * Minute, 30 * Minute,
    Hour,        2 * Hour, 3 * Hour,   6 * Hour,   12 * Hour,   Day};

QDateTime local(std::int64_t clock)
{
    return QDateTime::fromMSecsSinceEpoch(clock, Qt::LocalTime);
}

} // namespace

std::int64_t rulerStep(double msecsPerPixel, double minimumPixels)
{
    const double wanted = msecsPerPixel * minimumPixels;
    for (const std::int64_t step : Steps) {
        if (double(step) >= wanted)
            return step;
    }
    return Day * std::int64_t(std::ceil(wanted / double(Day)));
}

std::vector<RulerMark> rulerMarks(std::int64_t begin, std::int64_t end, std::int64_t step,
                                  bool withDates)
{
    std::vector<RulerMark> marks;
    if (step <= 0 || end < begin)
        return marks;
    // Counted in local time, so that marks fall on whole local hours and days; a local time
    // turns back into the clock through the time zone, summer time included.
    const QDateTime first = local(begin);
    const std::int64_t localBegin = begin + first.offsetFromUtc() * Second;
    std::int64_t localMark = localBegin - ((localBegin % step) + step) % step;
    QDate lastDate;
    for (int guard = 0; guard < 10000; ++guard, localMark += step) {
        const std::int64_t days =
            localMark >= 0 ? localMark / Day : -((-localMark + Day - 1) / Day);
        const QDate date = QDate(1970, 1, 1).addDays(days);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(localMark - days * Day));
        const std::int64_t clock = QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
        if (clock > end)
            break;
        if (clock < begin)
            continue;
        const QDateTime shown = local(clock);
        RulerMark mark{clock,
                       shown.toString(step < Second ? QStringLiteral("hh:mm:ss.zzz")
                                                    : QStringLiteral("hh:mm:ss")),
                       {}};
        if (withDates && shown.date() != lastDate)
            mark.date = shown.toString(QStringLiteral("dd.MM.yyyy"));
        lastDate = shown.date();
        marks.push_back(mark);
    }
    return marks;
}

bool spansMidnight(std::int64_t begin, std::int64_t end)
{
    return local(begin).date() != local(end).date();
}
