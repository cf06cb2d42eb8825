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

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The first clock time from clock on that is a whole step in local time: whole local hours
// and days, and both 02:00 of the night summer time ends.
std::int64_t nextMark(std::int64_t clock, std::int64_t step)
{
    if (step < Day) {
        const std::int64_t offset = local(clock).offsetFromUtc() * Second;
        return -floorDiv(-(clock + offset), step) * step - offset;
    }
    QDate date = local(clock).date();
    const std::int64_t days = step / Day;
    date = date.addDays(-floorDiv(-date.toJulianDay(), days) * days - date.toJulianDay());
    std::int64_t midnight = date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    if (midnight < clock)
        midnight = date.addDays(days).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    return midnight;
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
    QDate lastDate;
    std::int64_t clock = nextMark(begin, step);
    for (int guard = 0; clock <= end && guard < 10000; ++guard, clock = nextMark(clock + 1, step)) {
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
