#pragma once

#include "port_reader.h"

#include <QList>

// Yields the scripted values in order, then repeats the last one.
class FakePortReader : public PortReader
{
public:
    QList<int> values{0};
    QList<int> portsRead;

    std::uint8_t readPortByte(int port) override
    {
        portsRead.append(port);
        const int value = values.size() > 1 ? values.takeFirst() : values.first();
        return std::uint8_t(value);
    }
};
