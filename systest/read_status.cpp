// Prints the status register byte as portlampen reads it, through the same port layer and the
// same choice of port, so the system test can hold it against the machine's own register.
// Given a count, it reads that many times in a row instead, each read claiming and releasing the
// port as a sample of --sample does, and prints what one read costs: "reads N wall_us W cpu_us C".
#include "platform/port/ieee1284_port_reader.h"
#include "platform/port/parallel_port.h"
#include "platform/port/parport_system.h"
#include "platform/port/port_choice.h"
#include "vocabulary/lpt1.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {

double cpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    Ieee1284PortReader port(defaultParport(surveyParports(realParportSystem())));
    if (argc > 1) {
        const long reads = std::atol(argv[1]);
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        long answered = 0;
        for (long i = 0; i < reads; ++i)
            answered += port.read(StatusPort) ? 1 : 0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = cpuSeconds() - cpuBefore;
        std::cout << "reads " << answered << " of " << reads << " wall_us " << 1e6 * wall / reads
                  << " cpu_us " << 1e6 * cpu / reads << '\n';
        return answered == reads ? 0 : 1;
    }
    const PortReading reading = port.read(StatusPort);
    if (!reading) {
        std::cout << "no reading\n";
        return 1;
    }
    std::cout << int(reading.value()) << '\n';
    return 0;
}
