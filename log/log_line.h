#pragma once

#include "lamp_set.h"

#include <cstddef>
#include <string>

class QDateTime;

// The log is CSV as spreadsheets and pandas read it without options: a comma between fields,
// nothing quoted, LF at the end of each line.
std::string logHeader();

// The bytes of the shortest line logLine() writes: the time with milliseconds and offset
// (2026-12-14T08:15:02.123+01:00, 29), a comma, a one-digit value and its comma, the five pins
// each with its comma, no lamps, and the LF. A log of n bytes holds at most n / 43 records.
constexpr std::size_t ShortestLogLine = 29 + 3 + 5 * 2 + 1;

// One line: the time with milliseconds and UTC offset, the shown port value, the levels of
// the five input pins at the connector as that same byte gives them, and the lit lamps.
std::string logLine(const QDateTime &time, int shownValue, LampSet lit);
