#pragma once

#include "vocabulary/port_reading.h"

// Reads one of LPT1's I/O port numbers (lpt1.h): the byte, or no reading with its cause.
class PortReader
{
public:
    virtual ~PortReader() = default;
    virtual PortReading read(int port) = 0;
};
