#include "history_view/ruler.h"

#include "log/floor_div.h"
#include "log/local_offsets.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <limits>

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

// The local time's offset from UTC in milliseconds.
std::int64_t offsetAt(LocalOffsets &offsets, std::int64_t clock)
{
    return offsets.at(clock) * Second;
}

QString timeText(std::int64_t clock, LocalOffsets &offsets, bool milliseconds)
{
    const std::int64_t local = clock + offsetAt(offsets, clock);
    const auto sinceMidnight = int(local - floorDiv(local, Day) * Day);
    const int hour = sinceMidnight / int(Hour);
    const int minute = sinceMidnight / int(Minute) % 60;
    const int second = sinceMidnight / int(Second) % 60;
    if (milliseconds)
        return QString::asprintf("%02d:%02d:%02d.%03d", hour, minute, second,
                                 sinceMidnight % int(Second));
    return QString::asprintf("%02d:%02d:%02d", hour, minute, second);
}

// The first clock time from clock on that is a whole step in local time: whole local hours
// and days, and both 02:00 of the night summer time ends.
std::int64_t nextMark(std::int64_t clock, std::int64_t step, LocalOffsets &offsets)
{
    if (step < Day) {
        const std::int64_t offset = offsetAt(offsets, clock);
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
    LocalOffsets offsets;
    std::int64_t lastDay = std::numeric_limits<std::int64_t>::min();
    std::int64_t clock = nextMark(begin, step, offsets);
    for (int guard = 0; clock <= end && guard < 10000;
         ++guard, clock = nextMark(clock + 1, step, offsets)) {
        RulerMark mark{clock, timeText(clock, offsets, step < Second), {}};
        const std::int64_t day = localDay(clock, offsets);
        if (withDates && day != lastDay)
            mark.date = QDate(1970, 1, 1).addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
        lastDay = day;
        marks.push_back(mark);
    }
    return marks;
}
