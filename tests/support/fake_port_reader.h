#pragma once

#include "platform/port/port_reader.h"
#include "tests/support/port_reading_text.h"

#include <QDateTime>
#include <QList>

#include <functional>

// Yields the scripted readings in order, then repeats the last one.
class FakePortReader : public PortReader
{
public:
    QList<PortReading> values{0};
    QList<int> portsRead;

    PortReading read(int port) override
    {
        portsRead.append(port);
        return values.size() > 1 ? values.takeFirst() : values.first();
    }
};

// Reads what the wiring gives at the wall-clock time of the read, as a switch the test works
// by the clock between the window's ticks.
class ClockedPortReader : public PortReader
{
public:
    using Wiring = std::function<std::uint8_t(std::int64_t msecsSinceEpoch)>;
    explicit ClockedPortReader(Wiring wiring) : wiring_(std::move(wiring)) {}

    PortReading read(int) override { return wiring_(QDateTime::currentMSecsSinceEpoch()); }

private:
    Wiring wiring_;
};
