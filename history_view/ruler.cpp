#include "history_view/ruler.h"

#include "log/floor_div.h"
#include "log/local_offsets.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <limits>

namespace {

using namespace std::chrono;

constexpr std::array<RecordDuration, 27> Steps = {
    1ms, 2ms,  5ms,  10ms, 20ms,  50ms,  100ms, 200ms, 500ms, 1s, 2s, 5s,  10s, 15s,
    30s, 1min, 2min, 5min, 10min, 15min, 30min, 1h,    2h,    3h, 6h, 12h, 24h};

QDateTime local(RecordTime clock)
{
    return QDateTime::fromMSecsSinceEpoch(floor<milliseconds>(clock).time_since_epoch().count(),
                                          Qt::LocalTime);
}

QString timeText(RecordTime clock, LocalOffsets &offsets, bool withMilliseconds)
{
    const RecordDuration local = clock.time_since_epoch() + seconds(offsets.at(clock));
    const hh_mm_ss<RecordDuration> sinceMidnight(local - floor<days>(local));
    const auto hour = int(sinceMidnight.hours().count());
    const auto minute = int(sinceMidnight.minutes().count());
    const auto second = int(sinceMidnight.seconds().count());
    if (withMilliseconds)
        return QString::asprintf("%02d:%02d:%02d.%03d", hour, minute, second,
                                 int(floor<milliseconds>(sinceMidnight.subseconds()).count()));
    return QString::asprintf("%02d:%02d:%02d", hour, minute, second);
}

// The first clock time from clock on that is a whole step in local time: whole local hours
// and days, and both 02:00 of the night summer time ends.
RecordTime nextMark(RecordTime clock, RecordDuration step, LocalOffsets &offsets)
{
    if (step < days(1)) {
        const RecordDuration offset = seconds(offsets.at(clock));
        const std::int64_t local = (clock.time_since_epoch() + offset).count();
        return RecordTime(RecordDuration(-floorDiv(-local, step.count()) * step.count()) - offset);
    }
    QDate date = local(clock).date();
    const std::int64_t stepDays = duration_cast<days>(step).count();
    date = date.addDays(-floorDiv(-date.toJulianDay(), stepDays) * stepDays - date.toJulianDay());
    RecordTime midnight(milliseconds(date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch()));
    if (midnight < clock)
        midnight = RecordTime(
            milliseconds(date.addDays(stepDays).startOfDay(Qt::LocalTime).toMSecsSinceEpoch()));
    return midnight;
}

} // namespace

RecordDuration rulerStep(AxisLength perPixel, double minimumPixels)
{
    const AxisLength wanted = perPixel * minimumPixels;
    for (const RecordDuration step : Steps) {
        if (AxisLength(step) >= wanted)
            return step;
    }
    return days(1) * std::int64_t(std::ceil(wanted / days(1)));
}

std::vector<RulerMark> rulerMarks(RecordTime begin, RecordTime end, RecordDuration step,
                                  bool withDates)
{
    std::vector<RulerMark> marks;
    if (step <= RecordDuration(0) || end < begin)
        return marks;
    LocalOffsets offsets;
    std::int64_t lastDay = std::numeric_limits<std::int64_t>::min();
    RecordTime clock = nextMark(begin, step, offsets);
    for (int guard = 0; clock <= end && guard < 10000;
         ++guard, clock = nextMark(clock + 1us, step, offsets)) {
        RulerMark mark{clock, timeText(clock, offsets, step < 1s), {}};
        const std::int64_t day = localDay(clock, offsets);
        if (withDates && day != lastDay)
            mark.date = QDate(1970, 1, 1).addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
        lastDay = day;
        marks.push_back(mark);
    }
    return marks;
}
