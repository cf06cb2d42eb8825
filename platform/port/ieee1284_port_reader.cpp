#include "platform/port/ieee1284_port_reader.h"

#include "platform/port/wait_limit.h"
#include "vocabulary/lpt1.h"

#include <ieee1284.h>

#include <cerrno>
#include <string_view>

namespace {

bool mayTry(const std::optional<ParallelPort> &status)
{
    return status && (status->readable() || status->access == ParallelPort::Access::Held);
}

} // namespace

Ieee1284PortReader::Ieee1284PortReader(std::optional<ParallelPort> chosen, const Ieee1284Api &api,
                                       const ParportSystem &system,
                                       std::chrono::microseconds waitLimit)
    : api_(api), system_(system), chosen_(std::move(chosen)), waitLimit_(waitLimit)
{
    if (chosen_ && chosen_->access != ParallelPort::Access::RawIo) {
        turn_.emplace(chosen_->deviceFile);
        holder_.emplace(system_, chosen_->name);
    }
    // The library's listing probes the port with a claim, so it waits for its turn as well;
    // when the wait runs out, the first read sets up instead.
    if (mayTry(chosen_) && hold() == std::nullopt) {
        setUp();
        letGo();
    }
}

bool Ieee1284PortReader::takeTurn()
{
    return !turn_ || turn_->take();
}

void Ieee1284PortReader::giveTurn()
{
    if (turn_)
        turn_->give();
}

std::optional<NoReading> Ieee1284PortReader::hold()
{
    std::optional<NoReading> refused;
    // A read whose wait nothing would end is not made.
    if (!waitLimit_.start())
        refused = NoReading::NoAccess;
    else if (!takeTurn())
        refused = NoReading::PortHeld;
    if (refused)
        letGo();
    return refused;
}

void Ieee1284PortReader::letGo()
{
    giveTurn();
    waitLimit_.stop();
}

bool Ieee1284PortReader::alone(std::chrono::steady_clock::time_point now)
{
    // Raw I/O takes no turns.
    if (!turn_)
        return true;
    if (now >= nextPresenceLook_) {
        othersPresent_ = turn_->othersPresent();
        nextPresenceLook_ = now + PresenceLook;
    }
    return !othersPresent_;
}

void Ieee1284PortReader::rest(std::optional<std::chrono::steady_clock::time_point> nextRead)
{
    if (holding_)
        return;
    const auto now = std::chrono::steady_clock::now();
    keepBetweenReads_ = nextRead && *nextRead - now < waitLimit_.limit() && alone(now);
    if (!keepBetweenReads_)
        letGo();
}

Ieee1284PortReader::~Ieee1284PortReader()
{
    // A holder that goes without releasing, while a print waits for the port, can wedge the
    // kernel's printer driver.
    letGoOfPort();
    if (open_)
        api_.close(port_);
    if (ports_)
        api_.freePorts(ports_.get());
}

// Lists the library's ports once and opens the chosen one; opening claims nothing.
std::optional<NoReading> Ieee1284PortReader::setUp()
{
    if (!ports_) {
        // The library's first listing claims the first port it can open, to see that it
        // works: that waits until no port is held.
        if (anyParportHeld(system_))
            return NoReading::PortHeld;
        auto ports = std::make_unique<parport_list>();
        if (api_.findPorts(ports.get(), 0) != E1284_OK)
            return NoReading::NoAccess;
        ports_ = std::move(ports);
        for (int i = 0; i < ports_->portc; ++i) {
            if (chosen_->name == ports_->portv[i]->name)
                port_ = ports_->portv[i];
        }
    }
    if (open_)
        return std::nullopt;
    if (port_ == nullptr || api_.open(port_, 0, nullptr) != E1284_OK) {
        chosen_->access = ParallelPort::Access::CannotOpen;
        chosen_->error = port_ == nullptr ? ENODEV : errno;
        return NoReading::NoAccess;
    }
    open_ = true;
    return std::nullopt;
}

bool Ieee1284PortReader::heldByAnother() const
{
    // Raw I/O claims nothing in the kernel, so there is nothing to wait for.
    return holder_ && !holder_->now().empty();
}

bool Ieee1284PortReader::claim()
{
    if (api_.claim(port_) == E1284_OK)
        return true;
    // A claim that gave up stays on the kernel's wait list, which would hand the port over
    // later with nobody to release it; closing the device takes it off.
    api_.close(port_);
    open_ = false;
    return false;
}

PortReading Ieee1284PortReader::readClaimed(int port)
{
    if (const std::optional<NoReading> failed = setUp())
        return *failed;
    if (heldByAnother() || !claim())
        return NoReading::PortHeld;
    const PortReading reading = readRegister(port);
    api_.release(port_);
    return reading;
}

PortReading Ieee1284PortReader::readRegister(int port)
{
    const int value = port == DataPort ? api_.readData(port_) : api_.readStatus(port_);
    // An error code of the library, the port claimed: the register did not let itself be read.
    if (value < 0)
        return NoReading::NoAccess;
    // libieee1284 reports line levels; the XOR gives back the status register's inverted bit.
    return static_cast<std::uint8_t>(port == StatusPort ? value ^ S1284_INVERTED : value);
}

PortReading Ieee1284PortReader::read(int port)
{
    if (port != DataPort && port != StatusPort)
        return NoReading::NoPort;
    // Without port access there is nothing to wait for, and no timer to set per tick.
    if (!chosen_)
        return NoReading::NoPort;
    if (!mayTry(chosen_))
        return NoReading::NoAccess;
    if (holding_) {
        if (const std::optional<NoReading> refused = claimToHold())
            return *refused;
        return readRegister(port);
    }
    if (const std::optional<NoReading> refused = hold())
        return *refused;
    const PortReading reading = readClaimed(port);
    if (!keepBetweenReads_)
        letGo();
    return reading;
}

void Ieee1284PortReader::holdPort()
{
    holding_ = true;
}

std::optional<NoReading> Ieee1284PortReader::claimToHold()
{
    if (claimedToHold_)
        return std::nullopt;
    if (const std::optional<NoReading> refused = hold())
        return refused;
    std::optional<NoReading> failed = setUp();
    if (!failed && (heldByAnother() || !claim()))
        failed = NoReading::PortHeld;
    if (failed) {
        letGo();
        return failed;
    }
    // The turn stays taken while the port is held; the wait limit was for the claim.
    waitLimit_.stop();
    claimedToHold_ = true;
    // Without ppdev (raw I/O) the library has no descriptor to give.
    if (chosen_->irq >= 0) {
        if (const int descriptor = api_.irqDescriptor(port_); descriptor >= 0)
            irqDescriptor_ = descriptor;
    }
    return std::nullopt;
}

void Ieee1284PortReader::letGoOfPort()
{
    holding_ = false;
    if (!claimedToHold_)
        return;
    irqDescriptor_.reset();
    api_.release(port_);
    claimedToHold_ = false;
    giveTurn();
}

std::uint32_t Ieee1284PortReader::takeAckInterrupts()
{
    if (!irqDescriptor_)
        return 0;
    unsigned int count = 0;
    if (api_.clearIrq(port_, &count) == E1284_OK)
        return count;
    // A count that cannot be taken would leave the descriptor readable, and the thread awake.
    irqDescriptor_.reset();
    return 0;
}
