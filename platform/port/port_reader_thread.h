#pragma once

#include "port_reader.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Serves the reads of a PortReader from a thread of its own, so that a read the kernel holds up
// never holds up the thread that asks: ppdev serves one call at a time, and another program's
// claim that waits for the port keeps a read waiting, unkillably, until that claim ends. The
// reader is made on that thread and never touched from any other, as its wait limit belongs to
// the thread that arms it.
class PortReaderThread : public PortReader
{
public:
    using MakeReader = std::function<std::unique_ptr<PortReader>()>;

    PortReaderThread(MakeReader make, std::chrono::microseconds answerLimit);
    // Waits for a read under way no longer than the answer limit; one that hangs is left to
    // end on its own, with its reader and its thread.
    ~PortReaderThread() override;
    PortReaderThread(const PortReaderThread &) = delete;
    PortReaderThread &operator=(const PortReaderThread &) = delete;

    // The byte, or 255 when the answer has not come within the answer limit or an earlier read
    // is still under way; such a late answer is dropped, so nothing stale comes after a hang.
    std::uint8_t readPortByte(int port) override;

    // How long the read under way has been waiting for its answer; zero when none is.
    std::chrono::steady_clock::duration busyFor() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::chrono::microseconds answerLimit_;
    std::thread thread_;
};
