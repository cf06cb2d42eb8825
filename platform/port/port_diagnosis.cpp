#include "port_diagnosis.h"

#include <cstring>
#include <sstream>

namespace {

std::string hex(unsigned long address)
{
    std::ostringstream text;
    text << "0x" << std::hex << address;
    return text.str();
}

std::string holderText(const ParportStatus &port)
{
    if (port.holder.starts_with("lp"))
        return port.holder + " (the printer driver lp)";
    if (port.holder.starts_with("ppdev"))
        return port.holder + " (a program using " + port.deviceFile + ")";
    return port.holder + " (a kernel driver)";
}

// Why the port cannot be read, and what helps.
std::string obstacle(const ParportStatus &port)
{
    switch (port.access) {
    case ParportStatus::Access::Held:
        return "it is held by " + holderText(port);
    case ParportStatus::Access::NoPpdev:
        return port.deviceFile + " is missing, as the ppdev driver is not loaded "
                                 "(sudo modprobe ppdev)";
    case ParportStatus::Access::NoPermission:
        if (port.groupMayOpen && port.group != "root")
            return "no access to " + port.deviceFile + ", which belongs to group " + port.group +
                   " (sudo usermod -aG " + port.group + " $USER, then log in again)";
        return "no access to " + port.deviceFile + " (group " + port.group +
               "): a udev rule must give it a group that may read and write it, then join "
               "that group";
    case ParportStatus::Access::CannotOpen:
        return port.deviceFile + ": " + std::strerror(port.error);
    case ParportStatus::Access::Ppdev:
    case ParportStatus::Access::RawIo:
        break;
    }
    return {};
}

std::string method(const ParportStatus &port)
{
    if (port.access == ParportStatus::Access::RawIo)
        return "by raw I/O as root, past the kernel's driver (sudo modprobe ppdev shares it "
               "properly)";
    return "through " + port.deviceFile + " (ppdev)";
}

std::string label(const ParportStatus &port)
{
    return port.name + " at " + hex(port.base);
}

} // namespace

std::string startLine(const std::optional<ParportStatus> &port)
{
    if (!port)
        return "portlampen: no parallel port found: the kernel lists none in "
               "/proc/sys/dev/parport; if this PC has one, load its driver (sudo modprobe "
               "parport_pc); every read gives 255\n";
    if (port->readable())
        return "portlampen: reading " + label(*port) + " " + method(*port) + "\n";
    if (port->access == ParportStatus::Access::Held)
        return "portlampen: reading " + label(*port) + " " + method(*port) +
               " whenever it is free; now " + obstacle(*port) + ", and reads give 255\n";
    return "portlampen: cannot read " + label(*port) + ": " + obstacle(*port) +
           "; every read gives 255\n";
}

std::string listLine(const ParportStatus &port)
{
    const std::string state = port.readable() ? "readable " + method(port)
                              : port.access == ParportStatus::Access::Held
                                  ? "not readable now: " + obstacle(port)
                                  : "not readable: " + obstacle(port);
    return port.name + " " + hex(port.base) + " " + port.deviceFile + " " + state + "\n";
}

std::string unknownPortLine(const std::string &wanted, const std::vector<ParportStatus> &ports)
{
    std::string line = "portlampen: no parallel port " + (wanted.empty() ? "\"\"" : wanted) + "; ";
    if (ports.empty())
        return line + "the kernel lists none\n";
    line += "there are:";
    for (const ParportStatus &port : ports)
        line += " " + port.name + " (" + hex(port.base) + ", " + port.deviceFile + ")";
    return line + "\n";
}
