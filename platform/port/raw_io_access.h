#pragma once

#include "ieee1284_api.h"
#include "parport_register.h"
#include "parport_system.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Reads a port as root without ppdev, through libieee1284 straight from the I/O ports.
class RawIoAccess
{
public:
    // Sets up at once when it can; see read.
    RawIoAccess(std::string name, std::chrono::microseconds waitLimit, const Ieee1284Api &api,
                const ParportSystem &system);
    ~RawIoAccess();
    RawIoAccess(const RawIoAccess &) = delete;
    RawIoAccess &operator=(const RawIoAccess &) = delete;

    // The register byte as the hardware shows it, or nothing when the read fails. Lists the
    // library's ports and opens the named one first, when that has not been done yet.
    std::optional<std::uint8_t> read(ParportRegister which);

    // The errno of opening the port, which then stays closed; 0 while none.
    int openError() const { return openError_; }

private:
    bool setUp();

    std::string name_;
    std::chrono::microseconds waitLimit_;
    Ieee1284Api api_;
    ParportSystem system_;
    std::unique_ptr<parport_list> ports_; // the library's list, kept for the entry below
    parport *port_ = nullptr;             // the entry for the named port
    bool open_ = false;
    int openError_ = 0;
};
