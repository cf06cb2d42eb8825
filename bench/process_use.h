#pragma once

// What the benchmark's own process has used so far, for the measures that compare a before
// with an after.
#include <malloc.h>
#include <sys/resource.h>

// The processor time of every thread of the process, user and system, in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The heap in use, in bytes. Large blocks are mapped on their own and counted apart from the
// arena.
inline double heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd);
}
