#pragma once

#include <array>

// The five input pins of the connector as the status register carries them, in the order the
// log's columns and the timing diagram's rows list them. BUSY is inverted by the port's
// hardware, so its pin is high when the bit is 0.
//
// They are named here alone: "Verlauf" shows "Pin 10 ACK" and "ACK hoch", and the log's header
// names its column after both, pin10_ack (log/log_columns.h), as the value change dump's wires
// and --help do.
struct StatusPin
{
    int pin;
    const char *signal;
    int bit;
    bool inverted;
};

inline constexpr auto StatusPins = std::to_array<StatusPin>({
    {10, "ACK", 6, false},
    {11, "BUSY", 7, true},
    {12, "PAPER END", 5, false},
    {13, "SELECT", 4, false},
    {15, "ERROR", 3, false},
});

// The pin's level at the connector, 1 for high, for the status byte as the port gives it.
constexpr int pinLevel(int statusByte, const StatusPin &pin)
{
    const int bit = (statusByte >> pin.bit) & 1;
    return pin.inverted ? 1 - bit : bit;
}
