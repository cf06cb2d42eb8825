#include "log_reader.h"

#include "log_line.h"
#include "status_pins.h"

#include <cstring>

namespace {

// Longer than any line logLine() writes, short enough to keep.
constexpr std::size_t MaximumLineLength = 128;

std::string_view headerLine()
{
    static const std::string header = logHeader();
    return std::string_view(header).substr(0, header.size() - 1);
}

std::string_view withoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Reads exactly count digits at position; -1 if any is not a digit.
int digits(std::string_view text, std::size_t position, std::size_t count)
{
    int number = 0;
    for (std::size_t n = position; n < position + count; ++n) {
        const char c = text[n];
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : Days[month - 1];
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil): QDateTime would cost more than all the rest of a line.
std::int64_t daysSinceEpoch(int year, int month, int day)
{
    year -= month <= 2;
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t(era) * 146097 + dayOfEra - 719468;
}

// "2026-12-14T08:15:02.123+01:00"
constexpr std::size_t TimeLength = 29;

std::optional<std::int64_t> parseTime(std::string_view text)
{
    if (text.size() != TimeLength || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' ||
        (text[23] != '+' && text[23] != '-') || text[26] != ':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    const int msec = digits(text, 20, 3);
    const int offsetHours = digits(text, 24, 2);
    const int offsetMinutes = digits(text, 27, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || offsetHours < 0 || offsetHours > 14 || offsetMinutes < 0 || offsetMinutes > 59)
        return std::nullopt;
    const int offset = (text[23] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    const std::int64_t seconds =
        daysSinceEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return seconds * 1000 + msec;
}

// Decimal 0 to 255 without sign or leading zeros, as portValueText() writes it.
std::optional<int> parseValue(std::string_view text)
{
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    const int value = digits(text, 0, text.size());
    if (value < 0 || value > 255)
        return std::nullopt;
    return value;
}

// The lamps' digits in rising order, each at most once.
std::optional<LampSet> parseLamps(std::string_view text)
{
    LampSet lit;
    char last = '0';
    for (const char c : text) {
        if (c <= last || c > '5')
            return std::nullopt;
        lit.set(std::size_t(c - '1'));
        last = c;
    }
    return lit;
}

// Splits off the text up to the next comma; false when there is none.
bool nextField(std::string_view &rest, std::string_view &field)
{
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return false;
    field = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
    return true;
}

} // namespace

std::optional<LogRecord> parseLogLine(std::string_view line)
{
    std::string_view rest = withoutCarriageReturn(line);
    std::string_view timeField;
    std::string_view valueField;
    if (!nextField(rest, timeField) || !nextField(rest, valueField))
        return std::nullopt;
    const std::optional<std::int64_t> time = parseTime(timeField);
    const std::optional<int> value = parseValue(valueField);
    if (!time || !value)
        return std::nullopt;
    for (const StatusPin &pin : StatusPins) {
        std::string_view level;
        if (!nextField(rest, level) || level.size() != 1 ||
            level[0] != char('0' + pinLevel(*value, pin)))
            return std::nullopt;
    }
    const std::optional<LampSet> lit = parseLamps(rest);
    if (!lit)
        return std::nullopt;
    return LogRecord{*time, std::uint8_t(*value), *lit};
}

void LogReader::read(std::string_view bytes, std::vector<LogRecord> &records)
{
    while (header_ != Header::Foreign && !bytes.empty()) {
        const char *end = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
        if (!end) {
            keepUnfinished(bytes);
            return;
        }
        const std::size_t length = std::size_t(end - bytes.data());
        if (unfinished_.empty() && !overlong_) {
            readLine(bytes.substr(0, length), records);
        } else {
            keepUnfinished(bytes.substr(0, length));
            if (header_ == Header::Foreign)
                return;
            if (overlong_) {
                ++lineNumber_;
                skip();
            } else {
                readLine(unfinished_, records);
            }
            unfinished_.clear();
            overlong_ = false;
        }
        bytes.remove_prefix(length + 1);
    }
}

void LogReader::finish()
{
    if (header_ == Header::Found && (overlong_ || !unfinished_.empty())) {
        ++lineNumber_;
        skip();
    }
    unfinished_.clear();
    overlong_ = false;
}

void LogReader::readLine(std::string_view line, std::vector<LogRecord> &records)
{
    ++lineNumber_;
    if (header_ == Header::Awaited) {
        header_ = withoutCarriageReturn(line) == headerLine() ? Header::Found : Header::Foreign;
        return;
    }
    if (const std::optional<LogRecord> record = parseLogLine(line))
        records.push_back(*record);
    else
        skip();
}

void LogReader::keepUnfinished(std::string_view bytes)
{
    if (overlong_)
        return;
    if (unfinished_.size() + bytes.size() > MaximumLineLength) {
        overlong_ = true;
        unfinished_.clear();
        // A first line that long is no header: there is no need to wait for its end.
        if (header_ == Header::Awaited)
            header_ = Header::Foreign;
        return;
    }
    unfinished_.append(bytes);
    // Nor for the end of a first line that has already left the header's way.
    if (header_ == Header::Awaited && !headerLine().starts_with(withoutCarriageReturn(unfinished_)))
        header_ = Header::Foreign;
}

void LogReader::skip()
{
    if (skipped_++ == 0)
        firstSkipped_ = lineNumber_;
}
