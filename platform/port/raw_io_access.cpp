#include "raw_io_access.h"

#include "parport_status.h"
#include "wait_limit.h"

#include <ieee1284.h>

#include <cerrno>

RawIoAccess::RawIoAccess(std::string name, std::chrono::microseconds waitLimit,
                         const Ieee1284Api &api, const ParportSystem &system)
    : name_(std::move(name)), waitLimit_(waitLimit), api_(api), system_(system)
{
    setUp();
}

RawIoAccess::~RawIoAccess()
{
    if (open_)
        api_.close(port_);
    if (ports_)
        api_.freePorts(ports_.get());
}

bool RawIoAccess::setUp()
{
    if (open_ || openError_ != 0)
        return open_;
    if (!ports_) {
        // The library's first listing claims the first /dev/parportN it can open, to see that
        // it works: that waits until no port is held, and then only within the limit.
        if (anyParportHeld(system_))
            return false;
        const WaitLimit limit(waitLimit_);
        if (!limit.armed())
            return false;
        auto ports = std::make_unique<parport_list>();
        if (api_.findPorts(ports.get(), 0) != E1284_OK)
            return false;
        ports_ = std::move(ports);
        for (int i = 0; i < ports_->portc; ++i) {
            if (name_ == ports_->portv[i]->name)
                port_ = ports_->portv[i];
        }
    }
    if (port_ == nullptr || api_.open(port_, 0, nullptr) != E1284_OK) {
        openError_ = port_ == nullptr ? ENODEV : errno;
        return false;
    }
    open_ = true;
    return true;
}

std::optional<std::uint8_t> RawIoAccess::read(ParportRegister which)
{
    // Raw I/O claims nothing in the kernel: the library only notes the claim.
    if (!setUp() || api_.claim(port_) != E1284_OK)
        return std::nullopt;
    const int value =
        which == ParportRegister::Data ? api_.readData(port_) : api_.readStatus(port_);
    api_.release(port_);
    if (value < 0)
        return std::nullopt;
    // libieee1284 reports line levels; the XOR gives back the status register's inverted bit.
    return static_cast<std::uint8_t>(which == ParportRegister::Status ? value ^ S1284_INVERTED
                                                                      : value);
}
