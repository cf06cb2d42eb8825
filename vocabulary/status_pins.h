#pragma once

#include <array>

// The five input pins of the connector as the status register carries them, in the order the
// log's columns and the timing diagram's rows list them. BUSY is inverted by the port's
// hardware, so its pin is high when the bit is 0.
//
// Their names are given here alone: the signal's in "Verlauf" ("Pin 10 ACK", "ACK hoch"), the
// column's in the log's header, which the value change dump's wires and --help take too.
struct StatusPin
{
    int pin;
    const char *signal;
    const char *column;
    int bit;
    bool inverted;
};

inline constexpr auto StatusPins = std::to_array<StatusPin>({
    {10, "ACK", "pin10_ack", 6, false},
    {11, "BUSY", "pin11_busy", 7, true},
    {12, "PAPER END", "pin12_paper_end", 5, false},
    {13, "SELECT", "pin13_select", 4, false},
    {15, "ERROR", "pin15_error", 3, false},
});

// The pin's level at the connector, 1 for high, for the status byte as the port gives it.
constexpr int pinLevel(int statusByte, const StatusPin &pin)
{
    const int bit = (statusByte >> pin.bit) & 1;
    return pin.inverted ? 1 - bit : bit;
}
