#pragma once

#include "vocabulary/port_reading.h"

#include <chrono>
#include <optional>

// Reads one of LPT1's I/O port numbers (lpt1.h): the byte, or no reading with its cause.
class PortReader
{
public:
    virtual ~PortReader() = default;
    virtual PortReading read(int port) = 0;
    // Said before the caller waits, with when it reads next, if it knows: a reader may keep
    // what it needs for a read until a read close behind, and lets it go otherwise.
    virtual void rest(std::optional<std::chrono::steady_clock::time_point> /*nextRead*/) {}
};
