#include "bench/fake_parport.h"

#include "platform/port/ieee1284_api.h"
#include "platform/port/ieee1284_port_reader.h"
#include "platform/port/parallel_port.h"
#include "platform/port/parport_system.h"

#include <ieee1284.h>

#include <atomic>
#include <fstream>

#include <sys/eventfd.h>

namespace {

// Function pointers carry no state: the one fake port lives at file scope.
std::string holderFile;
std::vector<int> values;
std::size_t nextValue = 0;
parport port{
    .name = "parport0", .base_addr = 0x378, .hibase_addr = 0, .priv = nullptr, .filename = nullptr};
parport *portList[] = {&port};
// Written by the reader's thread only, and published by the count.
std::vector<std::chrono::steady_clock::time_point> readTimes;
std::atomic<std::size_t> readTimesKept = 0;

int silentInterrupt()
{
    static const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return descriptor;
}

int findPorts(parport_list *list, int)
{
    list->portc = 1;
    list->portv = portList;
    return E1284_OK;
}

int readStatus(parport *)
{
    if (const std::size_t kept = readTimesKept.load(std::memory_order_relaxed);
        kept < readTimes.size()) {
        readTimes[kept] = std::chrono::steady_clock::now();
        readTimesKept.store(kept + 1, std::memory_order_release);
    }
    const int value = values[nextValue];
    nextValue = (nextValue + 1) % values.size();
    return value;
}

const Ieee1284Api kLibrary{
    .findPorts = findPorts,
    .freePorts = [](parport_list *) {},
    .open =
        [](parport *, int, int *capabilities) {
            if (capabilities)
                *capabilities = CAP1284_RAW | CAP1284_IRQ;
            return int(E1284_OK);
        },
    .close = [](parport *) { return int(E1284_OK); },
    .claim = [](parport *) { return int(E1284_OK); },
    .release = [](parport *) {},
    .readData = [](parport *) { return 0; },
    .readStatus = readStatus,
    // An interrupt that never comes: what --ack-interrupt costs without edges.
    .irqDescriptor = [](parport *) { return silentInterrupt(); },
    .clearIrq =
        [](parport *, unsigned int *count) {
            *count = 0;
            return int(E1284_OK);
        },
};

// The real system's ways with the files, sent to the folder's stand-in for /proc's holder file.
const ParportSystem kSystem{
    .listFolder = [](const std::string &) { return std::vector<std::string>{"parport0"}; },
    .readLine = [](const std::string &) { return realParportSystem().readLine(holderFile); },
    .rereadLine = [](const std::string &) { return realParportSystem().rereadLine(holderFile); },
    .openError = [](const std::string &) { return 0; },
    .deviceFileFacts = nullptr,
    .isRoot = [] { return false; },
    .resolvePath = nullptr,
    .programsUsing = nullptr,
};

} // namespace

std::unique_ptr<PortReader> makeFakeParportReader(const std::string &folder,
                                                  std::vector<int> statusValues)
{
    holderFile = folder + "/active";
    std::ofstream(holderFile) << "none\n";
    std::ofstream{fakeParport(folder).deviceFile};
    values = std::move(statusValues);
    return std::make_unique<Ieee1284PortReader>(fakeParport(folder), kLibrary, kSystem);
}

ParallelPort fakeParport(const std::string &folder)
{
    ParallelPort chosen;
    chosen.name = "parport0";
    chosen.base = 0x378;
    chosen.deviceFile = folder + "/parport0";
    chosen.access = ParallelPort::Access::Ppdev;
    chosen.irq = 7;
    return chosen;
}

void keepStatusReadTimes(std::size_t room)
{
    readTimesKept = 0;
    readTimes.assign(room, {});
}

std::vector<std::chrono::steady_clock::time_point> statusReadTimes()
{
    const auto kept = std::ptrdiff_t(readTimesKept.load(std::memory_order_acquire));
    return {readTimes.begin(), readTimes.begin() + kept};
}
