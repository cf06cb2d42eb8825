#pragma once

#include "vocabulary/record_time.h"

#include <functional>
#include <string_view>

class ChangeStore;

// A stretch of the record as a value change dump (IEEE 1364), which sigrok-cli, PulseView
// and GTKWave read: the value's eight bits (value [7] to value [0]), the five pins and the
// five lamps as wires, named as the log's columns are. Times count from from, whose clock time
// $date gives as a log's line does, in milliseconds, or in microseconds for a record of such
// times (--ack-interrupt), as $timescale says. Where a read gave nothing, and
// where nothing was read at all, the value and the pins are x; before the record everything
// is. A run's last reading holds for its tick. The dump ends with the time of to. A record of
// --ack-interrupt adds the event ack_interrupt at each wake-up by the port's interrupt and
// ack_interrupts, the count of interrupts since the dump's start (a real, which sigrok skips).
//
// The text is handed to write in pieces of about a megabyte; false from write stops it, and
// is returned.
bool writeVcd(const ChangeStore &store, RecordTime from, RecordTime to,
              const std::function<bool(std::string_view)> &write);
