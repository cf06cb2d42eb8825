#pragma once

#include <array>
#include <string_view>

// A line of the log taken apart into its fields, as they are written: text, not numbers.
struct LogLineFields
{
    std::string_view time;
    // Empty for no reading, as are the pins.
    std::string_view value;
    std::array<std::string_view, 5> pins;
    // The lit lamps' numbers, empty when none.
    std::string_view lamps;
    // The interrupts of ACK in a log of --ack-interrupt; empty in a log without them.
    std::string_view ackInterrupts;
};

// The fields of one line, its LF or not; fields a line lacks are empty.
LogLineFields logLineFields(std::string_view line);
