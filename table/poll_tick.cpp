#include "table/poll_tick.h"

#include "platform/port/port_reader.h"
#include "table/lamp_match.h"
#include "vocabulary/lpt1.h"

PollTick readPollTick(PortReader &port, const LampTable &table)
{
    const PortReading shown = port.read(StatusPort);
    const PortReading forLamps = port.read(StatusPort);
    return {shown, forLamps, lampsLitFor(table, forLamps)};
}

int shownByte(const PortReading &reading)
{
    return reading.value_or(ShownForNoReading);
}

LampSet lampsLitFor(const LampTable &table, const PortReading &reading)
{
    return lampsLitFor(table, shownByte(reading));
}
