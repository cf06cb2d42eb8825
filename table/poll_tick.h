#pragma once

#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"

class LampTable;
class PortReader;

// One tick of polling, with the window and without: the status register is read twice, the
// first read is the value shown and logged, the second lights the lamps by the table.
struct PollTick
{
    PortReading shown;
    PortReading forLamps;
    LampSet lit;
};

PollTick readPollTick(PortReader &port, const LampTable &table);

// The one place where no reading becomes a byte: what a port that does not answer reads as,
// which is shown and lights lamps, and tables rely on that.
int shownByte(const PortReading &reading);

// The lamps the table lights for a reading, by the byte it is shown as.
LampSet lampsLitFor(const LampTable &table, const PortReading &reading);
