#pragma once

#include "lamp_set.h"

#include <cstdint>
#include <string>

class QDateTime;

// The log is CSV as spreadsheets and pandas read it without options: a comma between fields,
// nothing quoted, LF at the end of each line.
std::string logHeader();

// One line: the time with milliseconds and UTC offset, the shown port value, the levels of
// the five input pins at the connector as that same byte gives them, and the lit lamps.
std::string logLine(const QDateTime &time, int shownValue, LampSet lit);

// A tick whose port read gave nothing: the time, an empty value and empty pin columns, and the
// lamps as the window lit them, e.g. "2026-12-14T10:00:01.100+01:00,,,,,,,5".
std::string noReadingLine(const QDateTime &time, LampSet lit);

// An instant and the local time's offset from UTC then, as a line shows it.
struct LogTime
{
    std::int64_t msecsSinceEpoch;
    int offsetSeconds;
};

// The same lines appended to text, for writing many: no QDateTime per line.
void appendLogLine(std::string &text, LogTime time, int shownValue, LampSet lit);
void appendNoReadingLine(std::string &text, LogTime time, LampSet lit);
