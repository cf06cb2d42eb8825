#pragma once

#include "log/log_reader.h"

#include <vector>

class LampTable;
class Recorder;

// --no-window --replay FILE: the records of FILE as fast as they go, each at its recorded time
// with the lamps the table lights for it now, into the record; a record without a reading
// stays one. What a new table would have lit during an old run. Each time keeps the offset it
// was recorded in, so that a new log differs from the old one only where the lamps do.
void replayWithoutWindow(const std::vector<LogRecord> &records, const LampTable &table,
                         Recorder &recorder);
