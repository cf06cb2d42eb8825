#include "platform/port/parallel_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace {

const std::string kParportFolder = "/proc/sys/dev/parport/";

// parport0, parport1 ... sorted by number, so parport10 comes after parport9.
bool isPortName(const std::string &name)
{
    return name.starts_with("parport") && name.size() > 7 &&
           std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int portNumber(const std::string &name)
{
    return std::atoi(name.c_str() + 7);
}

unsigned long baseAddress(const ParportSystem &system, const std::string &name)
{
    // "888\t-1": the base, then the high base of ECP registers.
    const auto line = system.readLine(kParportFolder + name + "/base-addr");
    return line ? std::strtoul(line->c_str(), nullptr, 0) : 0;
}

int interruptLine(const ParportSystem &system, const std::string &name)
{
    // "7", or "-1" for a port without one (parport_pc irq=none).
    const auto line = system.readLine(kParportFolder + name + "/irq");
    if (!line || line->empty())
        return -1;
    char *end = nullptr;
    const long irq = std::strtol(line->c_str(), &end, 10);
    return *end == '\0' && irq >= 0 && irq < 1024 ? int(irq) : -1;
}

void findAccess(const ParportSystem &system, ParallelPort &port)
{
    port.error = system.openError(port.deviceFile);
    switch (port.error) {
    case 0:
        port.holder = parportHolder(system, port.name);
        port.access =
            port.holder.empty() ? ParallelPort::Access::Ppdev : ParallelPort::Access::Held;
        return;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        // libieee1284 reads the I/O ports itself when it may: as root.
        port.access = system.isRoot() ? ParallelPort::Access::RawIo : ParallelPort::Access::NoPpdev;
        return;
    case EACCES:
    case EPERM:
        port.access = ParallelPort::Access::NoPermission;
        if (const auto facts = system.deviceFileFacts(port.deviceFile)) {
            port.group = facts->group;
            port.groupMayOpen = (facts->mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
        }
        return;
    default:
        port.access = ParallelPort::Access::CannotOpen;
        return;
    }
}

std::vector<std::string> portNames(const ParportSystem &system)
{
    std::vector<std::string> names = system.listFolder(kParportFolder);
    std::erase_if(names, [](const std::string &name) { return !isPortName(name); });
    return names;
}

} // namespace

std::vector<ParallelPort> surveyParports(const ParportSystem &system)
{
    std::vector<std::string> names = portNames(system);
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return portNumber(a) < portNumber(b);
    });

    std::vector<ParallelPort> ports;
    for (const std::string &name : names) {
        ParallelPort port;
        port.name = name;
        port.base = baseAddress(system, name);
        port.irq = interruptLine(system, name);
        port.deviceFile = "/dev/" + name;
        findAccess(system, port);
        ports.push_back(port);
    }
    return ports;
}

bool anyParportHeld(const ParportSystem &system)
{
    const std::vector<std::string> names = portNames(system);
    return std::any_of(names.begin(), names.end(), [&](const std::string &name) {
        return !parportHolder(system, name).empty();
    });
}

namespace {

std::string activeFile(const std::string &name)
{
    return kParportFolder + name + "/devices/active";
}

std::string holderIn(const std::optional<std::string> &active)
{
    // A port whose holder cannot be seen is left alone: a claim could wait for it.
    if (!active)
        return "an unknown device";
    return *active == "none" ? std::string() : *active;
}

} // namespace

std::string parportHolder(const ParportSystem &system, const std::string &name)
{
    return holderIn(system.readLine(activeFile(name)));
}

ParportHolder::ParportHolder(const ParportSystem &system, const std::string &name)
    : active_(system.rereadLine(activeFile(name)))
{}

std::string ParportHolder::now() const
{
    return holderIn(active_());
}
