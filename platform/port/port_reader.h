#pragma once

#include "vocabulary/port_reading.h"

#include <chrono>
#include <cstdint>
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

    // For the port's interrupt (--ack-interrupt): from now on the reader keeps the port claimed
    // from one read to the next, with its interrupt on, until letGoOfPort(). A port it cannot
    // claim now is claimed at a later read. A reader without a port to hold does nothing.
    virtual void holdPort() {}
    virtual void letGoOfPort() {}
    // While the port is held and has an interrupt: a descriptor that can be read once one came.
    virtual std::optional<int> interruptDescriptor() const { return std::nullopt; }
    // The interrupts since the last call, as the kernel counted them; 0 without any.
    virtual std::uint32_t takeAckInterrupts() { return 0; }
};
