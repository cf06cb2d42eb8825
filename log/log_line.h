#pragma once

#include "lamp_set.h"

#include <string>

class QDateTime;

// The log is CSV as spreadsheets and pandas read it without options: a comma between fields,
// nothing quoted, LF at the end of each line.
std::string logHeader();

// One line: the time with milliseconds and UTC offset, the shown port value, the levels of
// the five input pins at the connector as that same byte gives them, and the lit lamps.
std::string logLine(const QDateTime &time, int shownValue, LampSet lit);
