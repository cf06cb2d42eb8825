#include "log/log_line.h"

#include "log/floor_div.h"
#include "log/log_columns.h"

#include <QDateTime>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr std::int64_t UsecsPerDay = 86'400'000'000;

// "00" to "99".
const std::array<char, 200> &twoDigitTable()
{
    static const std::array<char, 200> table = [] {
        std::array<char, 200> made{};
        for (int n = 0; n < 100; ++n) {
            made[std::size_t(2 * n)] = char('0' + n / 10);
            made[std::size_t(2 * n + 1)] = char('0' + n % 10);
        }
        return made;
    }();
    return table;
}

char *twoDigits(char *out, int number)
{
    std::memcpy(out, twoDigitTable().data() + 2 * number, 2);
    return out + 2;
}

// The date of a day since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's
// civil_from_days), as yyyy-mm-dd.
char *writeDate(char *out, std::int64_t days)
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
    out = twoDigits(out, year / 100 % 100);
    out = twoDigits(out, year % 100);
    *out++ = '-';
    out = twoDigits(out, month);
    *out++ = '-';
    return twoDigits(out, day);
}

// "2026-12-14T08:15:02.123+01:00," or "2026-12-14T08:15:02.123456+01:00,"
char *writeTime(char *out, LogTime time)
{
    const std::int64_t local =
        std::chrono::floor<microseconds>(time.time).time_since_epoch().count() +
        std::int64_t(time.offsetSeconds) * 1'000'000;
    const std::int64_t day = floorDiv(local, UsecsPerDay);
    const std::int64_t sinceMidnight = local - day * UsecsPerDay;
    const auto seconds = int(sinceMidnight / 1'000'000);
    out = writeDate(out, day);
    *out++ = 'T';
    out = twoDigits(out, seconds / 3600);
    *out++ = ':';
    out = twoDigits(out, seconds / 60 % 60);
    *out++ = ':';
    out = twoDigits(out, seconds % 60);
    *out++ = '.';
    const auto usec = int(sinceMidnight % 1'000'000);
    const int msec = usec / 1000;
    *out++ = char('0' + msec / 100);
    out = twoDigits(out, msec % 100);
    if (time.digits == LogTimes::Microseconds) {
        *out++ = char('0' + usec % 1000 / 100);
        out = twoDigits(out, usec % 100);
    }
    // Always an offset, +00:00 rather than Z, so every line reads the same way.
    const int offsetMinutes = time.offsetSeconds / 60;
    *out++ = offsetMinutes < 0 ? '-' : '+';
    out = twoDigits(out, std::abs(offsetMinutes) / 60 % 100);
    *out++ = ':';
    out = twoDigits(out, std::abs(offsetMinutes) % 60);
    *out++ = ',';
    return out;
}

// A piece of a line made once: the columns of a value, or of the lamps with the LF.
struct Piece
{
    char text[15];
    unsigned char length;
};

Piece pieceOf(const std::string &text)
{
    Piece piece{};
    std::memcpy(piece.text, text.data(), text.size());
    piece.length = static_cast<unsigned char>(text.size());
    return piece;
}

char *write(char *out, const Piece &piece)
{
    std::memcpy(out, piece.text, sizeof piece.text);
    return out + piece.length;
}

// "120,1,1,1,1,1,": the value and the pins it gives, for every value.
const std::array<Piece, 256> &valueColumns()
{
    static const std::array<Piece, 256> columns = [] {
        std::array<Piece, 256> made;
        for (int value = 0; value < 256; ++value) {
            made[std::size_t(value)] =
                pieceOf(std::to_string(value) + ',' + std::string(pinColumns(std::uint8_t(value))));
        }
        return made;
    }();
    return columns;
}

// "13\n": the lit lamps in order and the line's end, for every set of lamps.
const std::array<Piece, 1 << LampCount> &lampColumns()
{
    static const std::array<Piece, 1 << LampCount> columns = [] {
        std::array<Piece, 1 << LampCount> made;
        for (unsigned lit = 0; lit < made.size(); ++lit) {
            std::string text;
            for (std::size_t n = 0; n < LampCount; ++n) {
                if (lit & (1u << n))
                    text += char('1' + n);
            }
            made[lit] = pieceOf(text + '\n');
        }
        return made;
    }();
    return columns;
}

// Longer than any line: the time, a value's columns and the lamps, each piece copied whole.
constexpr std::size_t LineRoom = 33 + 2 * sizeof(Piece::text);

LogTime logTime(const QDateTime &time)
{
    return {RecordTime(milliseconds(time.toMSecsSinceEpoch())), time.offsetFromUtc()};
}

} // namespace

std::string logHeader(LogColumns columns)
{
    std::string header = "time,value,";
    for (const StatusPin &pin : StatusPins)
        header += pinColumnName(pin) + ',';
    header += "lamps";
    if (columns == LogColumns::AckInterrupts)
        header += ',' + std::string(AckInterruptsColumn);
    return header + '\n';
}

void appendAckInterrupts(std::string &text, std::uint32_t count)
{
    text.back() = ',';
    text += std::to_string(count);
    text += '\n';
}

void appendLogLine(std::string &text, LogTime time, int shownValue, LampSet lit)
{
    char line[LineRoom];
    char *end = writeTime(line, time);
    end = write(end, valueColumns()[std::size_t(shownValue & 0xff)]);
    end = write(end, lampColumns()[lit.to_ulong()]);
    text.append(line, std::size_t(end - line));
}

void appendNoReadingLine(std::string &text, LogTime time, LampSet lit)
{
    char line[LineRoom];
    char *end = writeTime(line, time);
    std::memcpy(end, NoReadingColumns.data(), NoReadingColumns.size());
    end = write(end + NoReadingColumns.size(), lampColumns()[lit.to_ulong()]);
    text.append(line, std::size_t(end - line));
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
