#pragma once

#include "ieee1284_api.h"
#include "parport_status.h"
#include "parport_system.h"
#include "port_reader.h"
#include "ppdev_calls.h"
#include "raw_io_access.h"

#include <memory>
#include <optional>

// Reads a PC parallel port: through ppdev when the kernel offers it, as root without ppdev
// straight from the I/O ports. Port number 888 reads the data register and 889 the status
// register of that port, whatever its address; any other number gives 255.
//
// Other drivers and programs share the port: it is claimed for each read and released at
// once, never while another device holds it, and a claim that has to wait gives up within a
// few milliseconds. Such a read gives 255, as does every read without port access.
class Ieee1284PortReader : public PortReader
{
public:
    // Reads `chosen`, or nothing when there is no port.
    explicit Ieee1284PortReader(std::optional<ParportStatus> chosen,
                                const PpdevCalls &ppdev = realPpdevCalls(),
                                const Ieee1284Api &library = realIeee1284Api(),
                                const ParportSystem &system = realParportSystem());

    // The port read and how, or why it cannot be: found at start and by opening it.
    const std::optional<ParportStatus> &status() const { return status_; }

    std::uint8_t readPortByte(int port) override;

private:
    std::optional<std::uint8_t> read(ParportRegister which);
    void noteOpenError();

    PpdevCalls ppdev_;
    ParportSystem system_;
    std::optional<ParportStatus> status_;
    std::unique_ptr<RawIoAccess> rawIo_; // only for raw I/O
};
