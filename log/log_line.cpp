#include "log_line.h"

#include "status_pins.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>

std::string logHeader()
{
    return "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps\n";
}

std::string logLine(const QDateTime &time, int shownValue, LampSet lit)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // Always an offset, +00:00 rather than Z, so every line reads the same way.
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const char sign = offsetMinutes < 0 ? '-' : '+';
    const int offset = std::abs(offsetMinutes);

    char lamps[6] = {};
    int count = 0;
    for (std::size_t n = 0; n < lit.size(); ++n) {
        if (lit.test(n))
            lamps[count++] = char('1' + n);
    }

    char line[128];
    const int length = std::snprintf(
        line, sizeof line, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d,%d,%d,%d,%d,%d,%d,%s\n",
        date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second(),
        clock.msec(), sign, offset / 60, offset % 60, shownValue,
        pinLevel(shownValue, StatusPins[0]), pinLevel(shownValue, StatusPins[1]),
        pinLevel(shownValue, StatusPins[2]), pinLevel(shownValue, StatusPins[3]),
        pinLevel(shownValue, StatusPins[4]), lamps);
    return std::string(line, std::size_t(length));
}
