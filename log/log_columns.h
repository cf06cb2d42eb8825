#pragma once

#include "vocabulary/status_pins.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The columns of a log line between its value and its lamps: the input pins, each its level and
// a comma, "0,1,0,0,1,".
inline constexpr std::size_t PinColumnsLength = 2 * StatusPins.size();

// A pin's column in the log's header, named after the pin and its signal: "pin10_ack",
// "pin12_paper_end".
std::string pinColumnName(const StatusPin &pin);

// The pins' columns as the byte gives them, made once from the pin table.
std::string_view pinColumns(std::uint8_t value);

// Which columns a log has: those of every log, or with --ack-interrupt one more after the lamps,
// the interrupts of ACK that the line's wake-up took, 0 on a line that no wake-up made.
enum class LogColumns : std::uint8_t
{
    Plain,
    AckInterrupts,
};
inline constexpr std::string_view AckInterruptsColumn = "ack_interrupts";

// How many decimals of a second a log's times have: three, "…T08:15:02.123+01:00", as a log of
// ticks and samples takes them; or six, "…T08:15:02.123456+01:00", in a log of --ack-interrupt,
// whose wake-ups are taken to the microsecond.
enum class LogTimes : std::uint8_t
{
    Milliseconds,
    Microseconds,
};

// A line without a reading: after the time's comma, an empty value and empty pins, each with
// its comma.
inline constexpr std::string_view NoReadingColumns = ",,,,,,";
static_assert(NoReadingColumns.size() == 1 + StatusPins.size());
