#pragma once

#include "vocabulary/record_time.h"

#include <QByteArray>
#include <QTest>

#include <cstdint>
#include <limits>

// A record time at milliseconds since the epoch, as the tests' tables count them.
inline RecordTime atMsecs(std::int64_t msecs)
{
    return RecordTime(std::chrono::milliseconds(msecs));
}

// The milliseconds of a duration or a time of whole milliseconds, as the tables count them;
// where it is not whole, a number that no table holds.
inline std::int64_t msecsOf(RecordDuration duration)
{
    constexpr std::chrono::milliseconds Msec{1};
    return duration % Msec == RecordDuration(0) ? duration / Msec
                                                : std::numeric_limits<std::int64_t>::min();
}
inline std::int64_t msecsOf(RecordTime time)
{
    return msecsOf(time.time_since_epoch());
}

// How QCOMPARE shows record times and their differences: in microseconds.
namespace QTest {
template <> inline char *toString(const RecordDuration &duration)
{
    return qstrdup(QByteArray::number(qint64(duration.count())) + " us");
}
template <> inline char *toString(const RecordTime &time)
{
    return qstrdup(QByteArray::number(qint64(time.time_since_epoch().count())) +
                   " us since the epoch");
}
} // namespace QTest
