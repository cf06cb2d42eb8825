// The floor of --sample: a thread that only wakes every MS milliseconds, as the reader's thread
// waits between samples, and reads nothing. Prints the CPU time of the process as a share of
// one core: "cpu_percent P seconds S".
//
//     wake_cpu [SECONDS [MS]]     (60 s and 1 ms by default)
#include "bench/process_use.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

int main(int argc, char *argv[])
{
    using Clock = std::chrono::steady_clock;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const std::chrono::milliseconds period(argc > 2 ? std::atoi(argv[2]) : 1);

    const double cpuBefore = cpuSeconds();
    const Clock::time_point wallBefore = Clock::now();
    const Clock::time_point end = wallBefore + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
    std::thread waker([&] {
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        for (Clock::time_point next = Clock::now(); next < end;) {
            next += period;
            never.wait_until(lock, next);
        }
    });
    waker.join();
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    std::printf("cpu_percent %.3f seconds %.1f\n", 100 * (cpuSeconds() - cpuBefore) / wall, wall);
    return 0;
}
