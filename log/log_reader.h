#pragma once

#include "log/line_splitter.h"
#include "log/log_columns.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/record_time.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// One line of the log: when, the shown port value and the lit lamps. The pin columns follow
// from the value. A tick whose read gave nothing has no value: its line leaves the value and
// the pins empty. The time's offset from UTC and its decimals, as the line wrote them, let a
// record played again write its time as it was.
struct LogRecord
{
    RecordTime time;
    std::optional<std::uint8_t> value;
    LampSet lit;
    int offsetSeconds = 0;
    // In a log of --ack-interrupt: the interrupts of the line's wake-up, 0 where it had none.
    std::uint32_t ackInterrupts = 0;
    LogTimes digits = LogTimes::Milliseconds;
    bool operator==(const LogRecord &) const = default;
};

// The day of the line before, with its offset: lines of one day share the date's conversion.
struct LogDayCache
{
    std::array<char, 16> key{};
    RecordTime dayStart;
    int offsetSeconds = 0;
    bool valid = false;
};

// A line as logLine() or noReadingLine() writes it, without its LF (a CR before it is allowed, as
// an editor may add one), in a log of those columns; nothing for a line that is torn, edited into
// another form, or whose pins disagree with its value.
std::optional<LogRecord> parseLogLine(std::string_view line,
                                      LogColumns columns = LogColumns::Plain);
// The same for a line among others, into record; false for a line that cannot be read.
bool parseLogLine(std::string_view line, LogDayCache &cache, LogRecord &record,
                  LogColumns columns = LogColumns::Plain);

// Reads a log as its bytes come, from one piece for a whole file or piece by piece as a file
// grows: only complete lines are read, so a line still being written waits for its end. The
// first line must be the header, a UTF-8 byte order mark before it allowed; lines that cannot
// be read are counted and skipped. The header says which columns the lines have.
class LogReader
{
public:
    enum class Header
    {
        Awaited, // not all of the first line has come yet
        Found,
        Foreign, // another first line: not a log, and nothing more is read
    };

    LogReader();

    // Appends the records of the lines that bytes complete to records.
    void read(std::string_view bytes, std::vector<LogRecord> &records);
    // The file ends here, or is no longer written: a last line without its LF is read as any
    // other, into records. Should bytes come after all, an LF first ends that line.
    void finish(std::vector<LogRecord> &records);

    Header header() const { return header_; }
    // As the header found names them.
    LogColumns columns() const { return columns_; }
    std::int64_t skippedLines() const { return skipped_; }
    // Counted from 1 for the header; 0 while none was skipped.
    std::int64_t firstSkippedLine() const { return firstSkipped_; }

private:
    void readLine(std::string_view line, std::vector<LogRecord> &records);
    void readFirstLine(std::string_view line);
    void skipOverlong();
    void skip();

    Header header_ = Header::Awaited;
    LogColumns columns_ = LogColumns::Plain;
    std::int64_t lineNumber_ = 0;
    std::int64_t skipped_ = 0;
    std::int64_t firstSkipped_ = 0;
    // A line too long to be one of the log's is not kept, only counted as unreadable.
    LineSplitter splitter_;
    LogDayCache day_;
    bool endedInsideLine_ = false;
};
