// The floor of --sample: a thread that only wakes every MS milliseconds, as the reader's thread
// waits between samples, and reads nothing. Prints the CPU time of the process as a share of
// one core, and the gaps between its wake-ups: "cpu_percent P seconds S gaps G gap_us_median M
// gap_us_p999 Q". With "least-slack" the thread's timer slack is the least the kernel allows, as
// the reader's thread has it; without, the kernel's default (50 µs).
//
//     wake_cpu [SECONDS [MS [least-slack]]]     (60 s and 1 ms by default)
#include "bench/gap_figures.h"
#include "bench/process_use.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/prctl.h>

int main(int argc, char *argv[])
{
    using Clock = std::chrono::steady_clock;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const std::chrono::milliseconds period(argc > 2 ? std::atoi(argv[2]) : 1);
    const bool leastSlack = argc > 3 && std::string_view(argv[3]) == "least-slack";

    std::vector<Clock::time_point> wakeUps;
    wakeUps.reserve(std::size_t(seconds * 1000 / double(period.count())) + 1000);
    const double cpuBefore = cpuSeconds();
    const Clock::time_point wallBefore = Clock::now();
    const Clock::time_point end = wallBefore + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
    std::thread waker([&] {
        if (leastSlack)
            ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        for (Clock::time_point next = Clock::now(); next < end;) {
            next += period;
            never.wait_until(lock, next);
            wakeUps.push_back(Clock::now());
        }
    });
    waker.join();
    const Clock::time_point wallAfter = Clock::now();
    const double wall = std::chrono::duration<double>(wallAfter - wallBefore).count();
    std::printf("cpu_percent %.3f seconds %.1f", 100 * (cpuSeconds() - cpuBefore) / wall, wall);
    printGapFigures(sortedGaps(wakeUps, wallBefore, wallAfter));
    std::printf("\n");
    return 0;
}
