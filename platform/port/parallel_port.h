#pragma once

#include "platform/port/parport_system.h"

#include <string>
#include <vector>

// A parallel port as the kernel lists it, and whether this program can read it now.
struct ParallelPort
{
    enum class Access
    {
        Ppdev,        // through its /dev/parportN, claimed for each read
        RawIo,        // as root without ppdev: straight from the I/O ports, past the kernel driver
        Held,         // through ppdev, but another driver or program holds the port now
        NoPpdev,      // no /dev/parportN: the ppdev driver is not loaded
        NoPermission, // /dev/parportN is there but may not be opened
        CannotOpen,   // /dev/parportN fails to open for another reason
    };

    std::string name;       // parport0
    unsigned long base = 0; // 0x378
    std::string deviceFile; // /dev/parport0, also when it is missing
    Access access = Access::Ppdev;
    std::string holder;        // the kernel's name of the holding device, for Held
    std::string group;         // the device file's group, for NoPermission
    bool groupMayOpen = false; // whether that group may read and write it
    int error = 0;             // errno of opening the device file
    // The port's interrupt line as the kernel has it, -1 for none. libieee1284 offers
    // CAP1284_IRQ where this is not -1; asking the library would cost a claim of the port.
    int irq = -1;

    bool readable() const { return access == Access::Ppdev || access == Access::RawIo; }
};

// Every port in /proc/sys/dev/parport, in the kernel's numbering.
std::vector<ParallelPort> surveyParports(const ParportSystem &system);

// Whether any port is claimed by some device now.
bool anyParportHeld(const ParportSystem &system);

// The device that has claimed the port, as /proc names it ("lp0", "ppdev0"); empty when none.
std::string parportHolder(const ParportSystem &system, const std::string &name);
// The same, asked again and again at every read.
class ParportHolder
{
public:
    ParportHolder(const ParportSystem &system, const std::string &name);
    std::string now() const;

private:
    LineRereader active_;
};
