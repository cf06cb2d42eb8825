#include "log/log_reader.h"

#include "log/log_columns.h"
#include "log/log_line.h"
#include "vocabulary/byte_order_mark.h"

#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

// Longer than any line logLine() writes, short enough to keep.
constexpr std::size_t MaximumLineLength = 128;

std::string_view headerLine(LogColumns columns)
{
    static const std::string plain = logHeader(LogColumns::Plain);
    static const std::string withAckInterrupts = logHeader(LogColumns::AckInterrupts);
    const std::string &header = columns == LogColumns::Plain ? plain : withAckInterrupts;
    return std::string_view(header).substr(0, header.size() - 1);
}

std::string_view withoutByteOrderMark(std::string_view line)
{
    if (line.starts_with(ByteOrderMark))
        line.remove_prefix(ByteOrderMark.size());
    return line;
}

std::string_view withoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool isDigit(char c)
{
    return unsigned(c - '0') < 10;
}

int twoDigits(const char *text)
{
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// "2026-12-14T08:15:02.123+01:00" or "2026-12-14T08:15:02.123456+01:00": the date and the
// offset, then the time of day.
constexpr std::size_t DateLength = 10;
constexpr std::size_t OffsetLength = 6;
constexpr std::size_t FormWords = 4;
constexpr std::uint64_t Zeros = 0x3030303030303030;

// One form of the time, eight characters at a time: digits where its text has 0, its characters
// elsewhere, the offset's sign apart. This is most of the reading of a line.
struct TimeForm
{
    std::size_t length;
    std::size_t offsetAt;
    std::uint64_t digits[FormWords] = {};
    std::uint64_t fixed[FormWords] = {};
    std::uint64_t fixedValues[FormWords] = {};
};

constexpr char MillisecondForm[] = "0000-00-00T00:00:00.000+00:00";
constexpr char MicrosecondForm[] = "0000-00-00T00:00:00.000000+00:00";
constexpr std::size_t TimeLength = sizeof MillisecondForm - 1;
constexpr std::size_t LongestTime = sizeof MicrosecondForm - 1;
static_assert(LongestTime == 8 * FormWords);

TimeForm timeForm(std::string_view text)
{
    TimeForm form{.length = text.size(), .offsetAt = text.size() - OffsetLength};
    unsigned char digits[8 * FormWords] = {};
    unsigned char fixed[8 * FormWords] = {};
    unsigned char values[8 * FormWords] = {};
    for (std::size_t n = 0; n < text.size(); ++n) {
        if (text[n] == '0')
            digits[n] = 0xff;
        else if (n != form.offsetAt)
            fixed[n] = 0xff, values[n] = static_cast<unsigned char>(text[n]);
    }
    std::memcpy(form.digits, digits, sizeof digits);
    std::memcpy(form.fixed, fixed, sizeof fixed);
    std::memcpy(form.fixedValues, values, sizeof values);
    return form;
}

// The form of the time at the start of text, by what follows the milliseconds: the offset's
// sign or more digits.
const TimeForm &formOf(const char *text)
{
    static const TimeForm milliseconds = timeForm(MillisecondForm);
    static const TimeForm microseconds = timeForm(MicrosecondForm);
    const char after = text[milliseconds.offsetAt];
    return after == '+' || after == '-' ? milliseconds : microseconds;
}

// Reads 32 characters: a line that can be read is longer.
bool timeHasItsForm(const char *text, const TimeForm &form)
{
    for (std::size_t n = 0; n < FormWords; ++n) {
        std::uint64_t word;
        std::memcpy(&word, text + 8 * n, sizeof word);
        if ((word & form.fixed[n]) != form.fixedValues[n])
            return false;
        // Each digit less '0' is 0 to 9 only if neither it nor it plus 0x76 sets a top bit.
        const std::uint64_t digits = ((word & form.digits[n]) | (Zeros & ~form.digits[n])) - Zeros;
        if (((digits | (digits + 0x7676767676767676)) & 0x8080808080808080) != 0)
            return false;
    }
    return text[form.offsetAt] == '+' || text[form.offsetAt] == '-';
}

struct DayStart
{
    RecordTime time;
    int offsetSeconds;
};

// The start of the line's day in its offset, and that offset.
std::optional<DayStart> dayStart(const char *text, std::size_t offsetAt)
{
    using namespace std::chrono;
    const year_month_day date{year(twoDigits(text) * 100 + twoDigits(text + 2)),
                              month(unsigned(twoDigits(text + 5))),
                              day(unsigned(twoDigits(text + 8)))};
    const int offsetHours = twoDigits(text + offsetAt + 1);
    const int offsetMinutes = twoDigits(text + offsetAt + 4);
    // ok(): a month of the year, a day of that month, 29 February only in a leap year.
    if (!date.ok() || offsetHours > 14 || offsetMinutes > 59)
        return std::nullopt;
    const minutes offset((text[offsetAt] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes));
    return DayStart{RecordTime(sys_days(date) - offset), int(seconds(offset).count())};
}

// The text holds the form's time and more.
std::optional<RecordTime> parseTime(std::string_view text, const TimeForm &form, LogDayCache &cache)
{
    if (!timeHasItsForm(text.data(), form))
        return std::nullopt;
    const std::size_t offsetAt = form.offsetAt;
    // Lines of one day in one offset share the date's conversion.
    if (!cache.valid || std::memcmp(text.data(), cache.key.data(), DateLength) != 0 ||
        std::memcmp(text.data() + offsetAt, cache.key.data() + DateLength, OffsetLength) != 0) {
        const std::optional<DayStart> start = dayStart(text.data(), offsetAt);
        if (!start)
            return std::nullopt;
        std::memcpy(cache.key.data(), text.data(), DateLength);
        std::memcpy(cache.key.data() + DateLength, text.data() + offsetAt, OffsetLength);
        cache.dayStart = start->time;
        cache.offsetSeconds = start->offsetSeconds;
        cache.valid = true;
    }
    const int hour = twoDigits(text.data() + 11);
    const int minute = twoDigits(text.data() + 14);
    const int second = twoDigits(text.data() + 17);
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int usec = (twoDigits(text.data() + 20) * 10 + (text[22] - '0')) * 1000;
    if (form.length == LongestTime)
        usec += (text[23] - '0') * 100 + twoDigits(text.data() + 24);
    return cache.dayStart + std::chrono::seconds((hour * 60 + minute) * 60 + second) +
           std::chrono::microseconds(usec);
}

// Decimal 0 to 255 without sign or leading zeros, as portValueText() writes it; -1 if not.
int parseValue(std::string_view text)
{
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0'))
        return -1;
    int value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value > 255 ? -1 : value;
}

// The lamps' digits in rising order, each at most once, as lamp bits; -1 if not.
int parseLamps(std::string_view text)
{
    int lit = 0;
    char last = '0';
    for (const char c : text) {
        if (c <= last || c > char('0' + LampCount))
            return -1;
        lit |= 1 << (c - '1');
        last = c;
    }
    return lit;
}

// A time, its comma and the empty columns of a line without a reading: the 32 characters the
// form test reads fit.
constexpr std::size_t ShortestLine = TimeLength + 1 + NoReadingColumns.size();
static_assert(ShortestLine >= LongestTime);
static_assert(TimeLength + 3 + PinColumnsLength + 1 == ShortestLogLine,
              "the shortest line with a reading the log's writer makes");

bool pinsAgree(std::string_view text, int value)
{
    return text.starts_with(pinColumns(std::uint8_t(value)));
}

// The count of the column of the interrupts, as std::to_string writes it; none if not.
std::optional<std::uint32_t> parseCount(std::string_view text)
{
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t count = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        count = count * 10 + std::uint64_t(c - '0');
    }
    if (count > UINT32_MAX)
        return std::nullopt;
    return std::uint32_t(count);
}

} // namespace

bool parseLogLine(std::string_view line, LogDayCache &cache, LogRecord &record, LogColumns columns)
{
    line = withoutCarriageReturn(line);
    std::uint32_t ackInterrupts = 0;
    if (columns == LogColumns::AckInterrupts) {
        const std::size_t comma = line.rfind(',');
        const std::optional<std::uint32_t> count =
            comma == std::string_view::npos ? std::nullopt : parseCount(line.substr(comma + 1));
        if (!count)
            return false;
        ackInterrupts = *count;
        line = line.substr(0, comma);
    }
    if (line.size() < ShortestLine)
        return false;
    const TimeForm &form = formOf(line.data());
    if (line.size() < form.length + 1 + NoReadingColumns.size() || line[form.length] != ',')
        return false;
    const std::optional<RecordTime> time = parseTime(line, form, cache);
    std::string_view rest = line.substr(form.length + 1);
    if (!time)
        return false;
    const LogTimes digits =
        form.length == LongestTime ? LogTimes::Microseconds : LogTimes::Milliseconds;
    if (rest.starts_with(NoReadingColumns)) {
        const int lit = parseLamps(rest.substr(NoReadingColumns.size()));
        if (lit < 0)
            return false;
        record = {.time = *time,
                  .value = std::nullopt,
                  .lit = LampSet(unsigned(lit)),
                  .offsetSeconds = cache.offsetSeconds,
                  .ackInterrupts = ackInterrupts,
                  .digits = digits};
        return true;
    }
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return false;
    const int value = parseValue(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
    if (value < 0 || !pinsAgree(rest, value))
        return false;
    const int lit = parseLamps(rest.substr(PinColumnsLength));
    if (lit < 0)
        return false;
    record = {.time = *time,
              .value = std::uint8_t(value),
              .lit = LampSet(unsigned(lit)),
              .offsetSeconds = cache.offsetSeconds,
              .ackInterrupts = ackInterrupts,
              .digits = digits};
    return true;
}

std::optional<LogRecord> parseLogLine(std::string_view line, LogColumns columns)
{
    LogDayCache cache;
    LogRecord record;
    if (!parseLogLine(line, cache, record, columns))
        return std::nullopt;
    return record;
}

LogReader::LogReader() : splitter_(MaximumLineLength) {}

void LogReader::read(std::string_view bytes, std::vector<LogRecord> &records)
{
    if (header_ == Header::Foreign)
        return;
    // The LF that a returning writer puts first ends the line finish() already read.
    if (endedInsideLine_ && !bytes.empty()) {
        endedInsideLine_ = false;
        if (bytes.front() == '\n')
            bytes.remove_prefix(1);
    }
    splitter_.split(
        bytes, [&](std::string_view line) { readLine(line, records); }, [this] { skipOverlong(); });
    // A first line that has already left the header's way, or grown too long for it, is no
    // header: there is no need to wait for its end.
    if (header_ == Header::Awaited) {
        const std::optional<std::string_view> start = splitter_.unfinished();
        // Each header begins as the plain one does.
        if (!start || !(ByteOrderMark.starts_with(*start) ||
                        headerLine(LogColumns::AckInterrupts)
                            .starts_with(withoutCarriageReturn(withoutByteOrderMark(*start)))))
            header_ = Header::Foreign;
    }
}

void LogReader::finish(std::vector<LogRecord> &records)
{
    // A last line without its LF is whole when it reads as a line (a file saved without its
    // last line end); a torn one does not, and is skipped as any other.
    splitter_.finish(
        [&](std::string_view line) {
            readLine(line, records);
            endedInsideLine_ = true;
        },
        [this] { skipOverlong(); });
}

void LogReader::readLine(std::string_view line, std::vector<LogRecord> &records)
{
    if (header_ != Header::Found) {
        readFirstLine(line);
        return;
    }
    ++lineNumber_;
    LogRecord &record = records.emplace_back();
    if (!parseLogLine(line, day_, record, columns_)) {
        records.pop_back();
        skip();
    }
}

void LogReader::readFirstLine(std::string_view line)
{
    // After another first line nothing more is read.
    if (header_ == Header::Foreign)
        return;
    ++lineNumber_;
    const std::string_view first = withoutCarriageReturn(withoutByteOrderMark(line));
    header_ = Header::Found;
    if (first == headerLine(LogColumns::AckInterrupts))
        columns_ = LogColumns::AckInterrupts;
    else if (first != headerLine(LogColumns::Plain))
        header_ = Header::Foreign;
}

void LogReader::skipOverlong()
{
    switch (header_) {
    case Header::Awaited:
        header_ = Header::Foreign;
        return;
    case Header::Found:
        ++lineNumber_;
        skip();
        return;
    case Header::Foreign:
        return;
    }
}

void LogReader::skip()
{
    if (skipped_++ == 0)
        firstSkipped_ = lineNumber_;
}
