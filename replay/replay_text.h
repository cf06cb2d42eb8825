#pragma once

#include "vocabulary/record_time.h"

#include <cstddef>
#include <string>

// How long a record plays: "850 ms", "12 s", "3 min 5 s", "4 h 12 min", "1,234 h 5 min" with
// the hours grouped by separator, as the changes are.
std::string durationText(RecordDuration duration, char separator);
// "3,211 changes over 4 h 12 min", "1 change", "no changes": for the start line.
std::string changesText(std::size_t changes, RecordDuration duration);
// The same in German for the tooltip: "3.211 Änderungen über 4 h 12 min".
std::string germanChangesText(std::size_t changes, RecordDuration duration);

// The start line of --replay -, with the window and without.
inline constexpr char StandardInputStartLine[] =
    "portlampen: replaying standard input, one value a line, instead of a port\n";
