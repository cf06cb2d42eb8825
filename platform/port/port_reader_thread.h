#pragma once

#include "platform/port/port_reader.h"
#include "vocabulary/port_samples.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// Serves the reads of a PortReader from a thread of its own, so that a read the kernel holds up
// never holds up the thread that asks: ppdev serves one call at a time, and another program's
// claim that waits for the port keeps a read waiting, unkillably, until that claim ends. The
// reader is made on that thread and never touched from any other, as its wait limit belongs to
// the thread that arms it.
//
// While sampling, the thread also reads the status register on its own between the reads asked
// of it, and notes every change among all its readings of that register with the time it was
// read, for a record finer than the asker's pace. Before each wait the reader hears when the
// next sample is due (PortReader::rest), so that it may keep what a read needs until then.
//
// Watching the port's interrupt (--ack-interrupt), the thread has the reader hold the port and
// waits on the interrupt's descriptor beside the doorbell and the next sample: each wake-up by
// it is noted with its time, the interrupts the kernel counted, and the status read at once.
// The thread's timer slack is the least the kernel allows, so that a sample wakes on its time.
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

    // The reader's answer, which waits behind a sample under way. No reading when the answer
    // has not come within the answer limit (NoAnswerInTime), and at once while an earlier read
    // is still under way, one asked for or a sample past the answer limit (HungInKernel); a
    // late answer is dropped, so nothing stale comes after a hang.
    PortReading read(int port) override;

    // From now on the status register is also read every period, and every change among all
    // readings of it is noted: a byte that differs from the reading before, or a change into or
    // out of no reading. The first reading counts as a change. A read that hangs stops the
    // sampling until it returns; its byte, of no certain time, is dropped, and the period starts
    // anew from there instead of catching up.
    void startSampling(std::chrono::microseconds period) { startNoting({.samplePeriod = period}); }
    // Notes nothing more; the changes noted stay for takeSamples().
    void stopSampling() { stopNoting(); }

    // What the thread notes besides answering reads: every change among its readings, as
    // startSampling() says, with reads of its own every samplePeriod, and with the port held
    // and each wake-up by its interrupt where ackInterrupts is set. A wake-up is noted whatever
    // the status read after it gives; where its calls come back past the answer limit, it is
    // noted then, without a reading, as its status read has no certain time.
    struct Noting
    {
        std::optional<std::chrono::microseconds> samplePeriod = std::nullopt;
        bool ackInterrupts = false;
    };
    void startNoting(Noting noting);
    // A port held is let go, once the interrupts since the last wake-up are noted; this waits
    // for that no longer than the answer limit. Where the kernel holds the thread up longer,
    // the thread lets go later, and what it notes then is not taken.
    void stopNoting();
    // Never waits for a read.
    PortSamples takeSamples();
    // Called, on whichever thread notes it, with the first change noted since the last
    // takeSamples(), so that the asker may take the changes at once rather than at its next
    // look. It must never wait: it runs with the thread's lock held. Not called once this is
    // gone, though a read that hangs outlives it.
    void whenNoted(std::function<void()> noted);

    // How long the read under way has been waiting for its answer; zero when none is.
    std::chrono::steady_clock::duration busyFor() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
