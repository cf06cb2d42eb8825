#pragma once

#include "platform/port/device_turn.h"
#include "platform/port/ieee1284_api.h"
#include "platform/port/parallel_port.h"
#include "platform/port/parport_system.h"
#include "platform/port/port_reader.h"
#include "platform/port/port_time_limits.h"
#include "platform/port/wait_limit.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// Reads a PC parallel port through libieee1284: through ppdev when the kernel offers it, as
// root without ppdev straight from the I/O ports. DataPort reads the data register and
// StatusPort the status register of that port, whatever its address; any other number reads
// nothing (NoPort): ppdev shows no other register whole, and a byte that was not read is no
// reading.
//
// Other drivers and programs share the port: it is claimed for each read and released at
// once, never while another device holds it. Copies of the program take turns; a read that
// has waited a few milliseconds for its turn and the port gives up (PortHeld). Without port
// access every read is NoAccess, without a port NoPort.
//
// Between reads closer together than the wait limit, as samples are, a copy that sees no other
// keeps its turn and lets the wait limit run on, started anew at each read: taking and giving
// them cost four system calls a read. It looks for other copies every PresenceLook
// (port_time_limits.h).
//
// Held for the port's interrupt (--ack-interrupt), the port stays claimed, with the turn, from
// the first read that can claim it until letGoOfPort(): ppdev passes the interrupt on only to
// the holder of the port, and switches it on with the claim. Printing and other copies wait
// meanwhile.
class Ieee1284PortReader : public PortReader
{
public:
    // Reads `chosen`, or nothing when there is no port. Made on the thread that reads.
    explicit Ieee1284PortReader(std::optional<ParallelPort> chosen,
                                const Ieee1284Api &api = realIeee1284Api(),
                                const ParportSystem &system = realParportSystem(),
                                std::chrono::microseconds waitLimit = ReadWaitLimit);
    ~Ieee1284PortReader() override;
    Ieee1284PortReader(const Ieee1284PortReader &) = delete;
    Ieee1284PortReader &operator=(const Ieee1284PortReader &) = delete;

    PortReading read(int port) override;
    void rest(std::optional<std::chrono::steady_clock::time_point> nextRead) override;
    void holdPort() override;
    void letGoOfPort() override;
    std::optional<int> interruptDescriptor() const override { return irqDescriptor_; }
    std::uint32_t takeAckInterrupts() override;

private:
    // These two wait for the port only while hold() holds. setUp() gives why it failed, nothing
    // when the port is open.
    std::optional<NoReading> setUp();
    bool claim();
    bool heldByAnother() const;
    bool takeTurn();
    void giveTurn();
    // Starts the wait limit and takes the turn, what a read needs; when either fails, lets go
    // and says why no read can be made.
    std::optional<NoReading> hold();
    // Gives the turn back and stops the wait limit.
    void letGo();
    bool alone(std::chrono::steady_clock::time_point now);
    // The byte as the library gives it, or why the port could not be claimed.
    PortReading readClaimed(int port);
    // The register of a claimed port.
    PortReading readRegister(int port);
    // Claims the port to hold it, with its interrupt's descriptor; why not, nothing once held.
    std::optional<NoReading> claimToHold();

    Ieee1284Api api_;
    ParportSystem system_;
    // How the port is read, or why not: found at start and by the library's open.
    std::optional<ParallelPort> chosen_;
    WaitLimit waitLimit_;
    std::unique_ptr<parport_list> ports_; // the library's list, kept for the entry below
    parport *port_ = nullptr;             // the entry for the chosen port
    bool open_ = false;
    std::optional<DeviceTurn> turn_;      // with other copies, for ppdev
    std::optional<ParportHolder> holder_; // for ppdev
    bool keepBetweenReads_ = false;       // as the last rest() found
    bool holding_ = false;                // asked to hold the port
    bool claimedToHold_ = false;
    std::optional<int> irqDescriptor_; // the library's, while held with an interrupt
    bool othersPresent_ = true;
    std::chrono::steady_clock::time_point nextPresenceLook_;
};
