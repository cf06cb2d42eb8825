#include "log_line.h"

#include "status_pins.h"

#include <QDateTime>

#include <array>
#include <cstdlib>

namespace {

constexpr std::int64_t MsecsPerDay = 86'400'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

void appendDigits(std::string &text, int number, int digits)
{
    char made[4];
    for (int n = digits - 1; n >= 0; --n, number /= 10)
        made[n] = char('0' + number % 10);
    text.append(made, std::size_t(digits));
}

// The date of a day since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's
// civil_from_days), as yyyy-mm-dd.
void appendDate(std::string &text, std::int64_t days)
{
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const auto dayOfEra = int(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const auto year = int(era * 400 + yearOfEra + (month <= 2));
    appendDigits(text, year, 4);
    text += '-';
    appendDigits(text, month, 2);
    text += '-';
    appendDigits(text, day, 2);
}

// "2026-12-14T08:15:02.123+01:00,"
void appendTime(std::string &text, LogTime time)
{
    const std::int64_t local = time.msecsSinceEpoch + std::int64_t(time.offsetSeconds) * 1000;
    const std::int64_t day = floorDiv(local, MsecsPerDay);
    const auto sinceMidnight = int(local - day * MsecsPerDay);
    appendDate(text, day);
    text += 'T';
    appendDigits(text, sinceMidnight / 3'600'000, 2);
    text += ':';
    appendDigits(text, sinceMidnight / 60'000 % 60, 2);
    text += ':';
    appendDigits(text, sinceMidnight / 1000 % 60, 2);
    text += '.';
    appendDigits(text, sinceMidnight % 1000, 3);
    // Always an offset, +00:00 rather than Z, so every line reads the same way.
    const int offsetMinutes = time.offsetSeconds / 60;
    text += offsetMinutes < 0 ? '-' : '+';
    appendDigits(text, std::abs(offsetMinutes) / 60, 2);
    text += ':';
    appendDigits(text, std::abs(offsetMinutes) % 60, 2);
    text += ',';
}

void appendLamps(std::string &text, LampSet lit)
{
    for (std::size_t n = 0; n < lit.size(); ++n) {
        if (lit.test(n))
            text += char('1' + n);
    }
    text += '\n';
}

// "120,1,1,1,1,1,": the value and the pins it gives, made once for every value.
const std::array<std::string, 256> &valueColumns()
{
    static const std::array<std::string, 256> columns = [] {
        std::array<std::string, 256> made;
        for (int value = 0; value < 256; ++value) {
            std::string &text = made[std::size_t(value)];
            text = std::to_string(value) + ',';
            for (const StatusPin &pin : StatusPins) {
                text += char('0' + pinLevel(value, pin));
                text += ',';
            }
        }
        return made;
    }();
    return columns;
}

LogTime logTime(const QDateTime &time)
{
    return {time.toMSecsSinceEpoch(), time.offsetFromUtc()};
}

} // namespace

std::string logHeader()
{
    return "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps\n";
}

void appendLogLine(std::string &text, LogTime time, int shownValue, LampSet lit)
{
    appendTime(text, time);
    text += valueColumns()[std::size_t(shownValue & 0xff)];
    appendLamps(text, lit);
}

void appendNoReadingLine(std::string &text, LogTime time, LampSet lit)
{
    appendTime(text, time);
    text += ",,,,,,";
    appendLamps(text, lit);
}

std::string logLine(const QDateTime &time, int shownValue, LampSet lit)
{
    std::string line;
    appendLogLine(line, logTime(time), shownValue, lit);
    return line;
}

std::string noReadingLine(const QDateTime &time, LampSet lit)
{
    std::string line;
    appendNoReadingLine(line, logTime(time), lit);
    return line;
}
