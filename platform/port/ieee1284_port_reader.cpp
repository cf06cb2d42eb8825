#include "ieee1284_port_reader.h"

#include "ppdev_access.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The program uses LPT1's port numbers; whichever port is chosen answers to them.
constexpr int kDataPort = 0x378;
constexpr int kStatusPort = 0x379;

// What a read of an absent port gives on a PC bus.
constexpr std::uint8_t kAbsent = 0xFF;

// A small part of a 100 ms tick: the longest the caller waits for the port.
constexpr auto kWaitLimit = 5ms;

} // namespace

Ieee1284PortReader::Ieee1284PortReader(std::optional<ParportStatus> chosen, const PpdevCalls &ppdev,
                                       const Ieee1284Api &library, const ParportSystem &system)
    : ppdev_(ppdev), system_(system), status_(std::move(chosen))
{
    if (status_ && status_->access == ParportStatus::Access::RawIo) {
        rawIo_ = std::make_unique<RawIoAccess>(status_->name, kWaitLimit, library, system);
        noteOpenError();
    }
}

void Ieee1284PortReader::noteOpenError()
{
    if (rawIo_->openError() == 0)
        return;
    status_->access = ParportStatus::Access::CannotOpen;
    status_->error = rawIo_->openError();
    rawIo_.reset();
}

std::optional<std::uint8_t> Ieee1284PortReader::read(ParportRegister which)
{
    if (!status_)
        return std::nullopt;
    switch (status_->access) {
    case ParportStatus::Access::RawIo: {
        const auto value = rawIo_->read(which);
        noteOpenError();
        return value;
    }
    case ParportStatus::Access::Ppdev:
    case ParportStatus::Access::Held:
        if (!parportHolder(system_, status_->name).empty())
            return std::nullopt;
        return readThroughPpdev(ppdev_, status_->deviceFile, which, kWaitLimit);
    default:
        return std::nullopt;
    }
}

std::uint8_t Ieee1284PortReader::readPortByte(int port)
{
    if (port != kDataPort && port != kStatusPort)
        return kAbsent;
    return read(port == kDataPort ? ParportRegister::Data : ParportRegister::Status)
        .value_or(kAbsent);
}
