#include "log_line.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>

namespace {

// Pins 10, 11, 12, 13 and 15 in the status register. BUSY is inverted by the port's hardware,
// so its line is high when the bit is 0.
struct StatusPin
{
    int bit;
    bool inverted;
};
constexpr StatusPin InputPins[] = {{6, false}, {7, true}, {5, false}, {4, false}, {3, false}};

int pinLevel(int statusByte, StatusPin pin)
{
    const int bit = (statusByte >> pin.bit) & 1;
    return pin.inverted ? 1 - bit : bit;
}

} // namespace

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
        pinLevel(shownValue, InputPins[0]), pinLevel(shownValue, InputPins[1]),
        pinLevel(shownValue, InputPins[2]), pinLevel(shownValue, InputPins[3]),
        pinLevel(shownValue, InputPins[4]), lamps);
    return std::string(line, std::size_t(length));
}
