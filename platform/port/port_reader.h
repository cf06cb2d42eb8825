#pragma once

#include <cstdint>

// Reads one byte from an x86 I/O port number. A read reports no failure: what comes back
// is shown and used as it is.
class PortReader
{
public:
    virtual ~PortReader() = default;
    virtual std::uint8_t readPortByte(int port) = 0;
};
