#pragma once

#include <chrono>

// An instant of the record: the wall clock's time since the epoch, in microseconds, as every
// room takes it, from the read to the log, the store, replay, export and measuring. A record
// of millisecond times holds whole milliseconds of it.
using RecordDuration = std::chrono::microseconds;
using RecordTime = std::chrono::sys_time<RecordDuration>;

// The wall clock now, as a tick takes it.
inline RecordTime nowToTheMillisecond()
{
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// The wall clock now, to the microsecond, as a wake-up by the port's interrupt takes it.
inline RecordTime nowToTheMicrosecond()
{
    return std::chrono::floor<RecordDuration>(std::chrono::system_clock::now());
}
