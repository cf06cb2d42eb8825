#pragma once

#include "log/log_columns.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/record_time.h"

#include <cstddef>
#include <cstdint>
#include <string>

class QDateTime;

// The log is CSV as spreadsheets and pandas read it without options: a comma between fields,
// nothing quoted, LF at the end of each line.
std::string logHeader(LogColumns columns = LogColumns::Plain);

// The bytes of the shortest line logLine() writes with a reading: the time with milliseconds and
// offset (2026-12-14T08:15:02.123+01:00, 29), a comma, a one-digit value and its comma, the five
// pins each with its comma, no lamps, and the LF. Lines without a reading are shorter but come one
// per stretch without readings, so a log of n bytes holds about n / 43 records at most.
constexpr std::size_t ShortestLogLine = 29 + 3 + PinColumnsLength + 1;

// One line: the time with milliseconds (or microseconds, as LogTime says) and UTC offset, the shown
// port value, the levels of the five input pins at the connector as that same byte gives them, and
// the lit lamps.
std::string logLine(const QDateTime &time, int shownValue, LampSet lit);

// A tick whose port read gave nothing: the time, an empty value and empty pin columns, and the
// lamps as the window lit them, e.g. "2026-12-14T10:00:01.100+01:00,,,,,,,5".
std::string noReadingLine(const QDateTime &time, LampSet lit);

// An instant and the local time's offset from UTC then, as a line shows it, to the millisecond
// or to the microsecond.
struct LogTime
{
    RecordTime time;
    int offsetSeconds;
    LogTimes digits = LogTimes::Milliseconds;
};

// The same lines appended to text, for writing many: no QDateTime per line.
void appendLogLine(std::string &text, LogTime time, int shownValue, LampSet lit);
void appendNoReadingLine(std::string &text, LogTime time, LampSet lit);
// Ends the line just appended to text with the column of a log with LogColumns::AckInterrupts:
// ",3\n" in place of its LF.
void appendAckInterrupts(std::string &text, std::uint32_t count);
