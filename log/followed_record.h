#pragma once

#include "log/log_columns.h"
#include "log/log_reader.h"
#include "vocabulary/record_time.h"

#include <vector>

class ChangeStore;

// What the followers of a log, a file's or a stream's, say of the record they fill.

// The lines read into the record, with the wake-ups by the port's interrupt of a log of those
// columns (--ack-interrupt); a line's time to the microsecond makes the record one of such times.
void storeLogRecords(ChangeStore &store, const std::vector<LogRecord> &records, LogColumns columns);

// The newest instant on the axis: the end of the last line's tick, or now while the record
// holds none, so that an empty record shows the present.
RecordTime followedEnd(const ChangeStore &store);
// Whether the last line is over a minute old, so that the log is not being written now.
bool lastLineIsOld(const ChangeStore &store);
