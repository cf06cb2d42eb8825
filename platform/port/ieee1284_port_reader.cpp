#include "ieee1284_port_reader.h"

#include <ieee1284.h>

#include <string_view>

namespace {

// The program uses LPT1's port numbers; whichever port is chosen answers to them.
constexpr unsigned long kLpt1Base = 0x378;
constexpr int kDataPort = kLpt1Base;
constexpr int kStatusPort = kLpt1Base + 1;
constexpr int kControlPort = kLpt1Base + 2;

// What a read of an absent port gives on a PC bus.
constexpr std::uint8_t kAbsent = 0xFF;

parport *choosePort(const parport_list &ports)
{
    for (int i = 0; i < ports.portc; ++i) {
        if (ports.portv[i]->base_addr == kLpt1Base)
            return ports.portv[i];
    }
    // Add-in cards (PCIe) sit at other addresses; the first listed is the best guess.
    return ports.portc > 0 ? ports.portv[0] : nullptr;
}

std::ostream &operator<<(std::ostream &out, const parport &port)
{
    return out << port.name << " at 0x" << std::hex << port.base_addr << std::dec;
}

void reportUse(std::ostream &out, const parport &port)
{
    if (port.base_addr == kLpt1Base)
        out << "portlampen: reading parallel port " << port << '\n';
    else
        out << "portlampen: no parallel port at 0x378, reading " << port << " instead\n";
}

// libieee1284 also lists guessed legacy addresses, reached through /dev/port, when the kernel
// offers no port the user may open: without its driver, or without the right group.
bool isKernelPort(const parport &port)
{
    return port.filename != nullptr && std::string_view(port.filename).starts_with("/dev/parport");
}

void reportNoPort(std::ostream &out)
{
    out << "portlampen: no parallel port found, so every read gives 255; if this PC has one, load "
           "its drivers (\"sudo modprobe parport_pc ppdev\") and join the group that owns "
           "/dev/parport0 (usually lp: \"sudo usermod -aG lp $USER\", then log in again)\n";
}

void reportNoAccess(std::ostream &out, const char *step, const parport &port)
{
    if (!isKernelPort(port)) {
        reportNoPort(out);
        return;
    }
    out << "portlampen: cannot " << step << " parallel port " << port
        << ", so every read gives 255; add yourself to the group that owns " << port.filename
        << " (usually lp: \"sudo usermod -aG lp $USER\") and log in again\n";
}

parport *openAndClaim(const Ieee1284Api &api, parport &port, std::ostream &diagnostics)
{
    if (api.open(&port, 0, nullptr) != E1284_OK) {
        reportNoAccess(diagnostics, "open", port);
        return nullptr;
    }
    if (api.claim(&port) != E1284_OK) {
        api.close(&port);
        reportNoAccess(diagnostics, "claim", port);
        return nullptr;
    }
    reportUse(diagnostics, port);
    return &port;
}

} // namespace

Ieee1284PortReader::Ieee1284PortReader(const Ieee1284Api &api, std::ostream &diagnostics)
    : api_(api)
{
    parport_list ports{};
    if (api_.findPorts(&ports, 0) != E1284_OK) {
        reportNoPort(diagnostics);
        return;
    }
    if (parport *chosen = choosePort(ports))
        port_ = openAndClaim(api_, *chosen, diagnostics);
    else
        reportNoPort(diagnostics);
    // An open port holds its own reference, so the list is not needed any longer.
    api_.freePorts(&ports);
}

Ieee1284PortReader::~Ieee1284PortReader()
{
    if (port_ != nullptr) {
        api_.release(port_);
        api_.close(port_);
    }
}

std::uint8_t Ieee1284PortReader::readPortByte(int port)
{
    if (port_ == nullptr)
        return kAbsent;
    int value = 0;
    int inverted = 0;
    switch (port) {
    case kDataPort:
        value = api_.readData(port_);
        break;
    case kStatusPort:
        value = api_.readStatus(port_);
        inverted = S1284_INVERTED;
        break;
    case kControlPort:
        value = api_.readControl(port_);
        inverted = C1284_INVERTED;
        break;
    default:
        return kAbsent;
    }
    // libieee1284 reports line levels; the XOR gives back the PC register's inverted bits.
    return value < 0 ? kAbsent : static_cast<std::uint8_t>(value ^ inverted);
}
