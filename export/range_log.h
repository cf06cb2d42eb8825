#pragma once

#include "vocabulary/record_time.h"

#include <functional>
#include <string_view>

class ChangeStore;

// A stretch of the record written as a log that --log could have written, so that --show-log
// and --replay read it back: the header; the state at from, as the stretch's first line; every
// change after it up to to, a tick without a reading as the log's line for it; the last
// reading of each run that ends inside, and where another run follows, a line without a
// reading at the end of its tick (the log has no line for "lesen" off: the gap reads back as
// no reading, as the value change dump has it unknown, not as the last state held); and the
// state a tick before to, so that the stretch reads back to its end, as a log's last line
// stands for its tick (unless a change falls into that last tick: it is written, and the
// stretch reads back up to a tick longer). A run's last reading covers its tick; where
// nothing covers from or to, no line stands for them. A record of --ack-interrupt is written
// with the column of the interrupts: each wake-up within a run's part of the stretch is a line,
// the line of a change at its time or one of its own, so that the lines sum up to the same.
//
// The text is handed to write in pieces of about a megabyte; false from write stops it, and
// is returned.
bool writeRangeLog(const ChangeStore &store, RecordTime from, RecordTime to,
                   const std::function<bool(std::string_view)> &write);
