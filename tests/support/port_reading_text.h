#pragma once

#include "vocabulary/port_reading.h"

#include <QTest>

// How QCOMPARE shows a reading: its byte, or why there is none.
inline char *toString(const PortReading &reading)
{
    if (reading)
        return QTest::toString(int(reading.value()));
    static const char *const causes[] = {"hung in the kernel", "no answer in time", "port held",
                                         "no access",          "no port",           "not recorded"};
    return qstrdup(causes[int(reading.cause())]);
}
