#pragma once

#include "platform/port/port_reader.h"
#include "tests/support/port_reading_text.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

// A port whose reads the test can hold up, as the kernel holds up a read while another
// program's claim waits. The test keeps the gate; the reader, made on a reader's thread, shares it.
// Its interrupt is a descriptor of its own that the test raises, counted, as the kernel counts
// them, only for a reader that holds the port.
struct PortGate
{
    PortGate() = default;
    ~PortGate() { ::close(interrupt); }
    PortGate(const PortGate &) = delete;
    PortGate &operator=(const PortGate &) = delete;

    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
    int value = 0;   // what a read gives: the value when it began, as a late answer does
    int reads = 0;   // reads begun
    int waiting = 0; // reads held at the gate now
    int rests = 0;
    std::optional<std::chrono::steady_clock::time_point> nextRead; // as the last rest said
    std::thread::id readerThread;
    long readerTimerSlack = 0; // in nanoseconds, as the reader's thread has it
    const int interrupt = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    bool held = false;
    int holds = 0;
    int takes = 0; // of the interrupts' count

    void raise(std::uint64_t count = 1)
    {
        [[maybe_unused]] const ssize_t written = ::write(interrupt, &count, sizeof count);
    }
    // With the mutex held.
    std::uint32_t takeRaised()
    {
        std::uint64_t count = 0;
        return ::read(interrupt, &count, sizeof count) == sizeof count ? std::uint32_t(count) : 0;
    }
    bool isHeld()
    {
        const std::lock_guard lock(mutex);
        return held;
    }
    int interruptsTaken()
    {
        const std::lock_guard lock(mutex);
        return takes;
    }

    void setShut(bool newShut)
    {
        const std::lock_guard lock(mutex);
        shut = newShut;
        changed.notify_all();
    }
    void setValue(int newValue)
    {
        const std::lock_guard lock(mutex);
        value = newValue;
    }
    int readsBegun()
    {
        const std::lock_guard lock(mutex);
        return reads;
    }
    bool holdsARead()
    {
        const std::lock_guard lock(mutex);
        return waiting > 0;
    }
};

class BlockingPortReader : public PortReader
{
public:
    explicit BlockingPortReader(std::shared_ptr<PortGate> gate) : gate_(std::move(gate))
    {
        const std::lock_guard lock(gate_->mutex);
        gate_->readerThread = std::this_thread::get_id();
        gate_->readerTimerSlack = ::prctl(PR_GET_TIMERSLACK);
    }

    PortReading read(int) override
    {
        std::unique_lock lock(gate_->mutex);
        ++gate_->reads;
        ++gate_->waiting;
        const int value = gate_->value;
        gate_->changed.wait(lock, [this] { return !gate_->shut; });
        --gate_->waiting;
        return std::uint8_t(value);
    }

    void rest(std::optional<std::chrono::steady_clock::time_point> nextRead) override
    {
        const std::lock_guard lock(gate_->mutex);
        ++gate_->rests;
        gate_->nextRead = nextRead;
    }

    void holdPort() override
    {
        const std::lock_guard lock(gate_->mutex);
        gate_->held = true;
        ++gate_->holds;
        gate_->takeRaised();
    }
    void letGoOfPort() override
    {
        const std::lock_guard lock(gate_->mutex);
        gate_->held = false;
    }
    std::optional<int> interruptDescriptor() const override
    {
        const std::lock_guard lock(gate_->mutex);
        return gate_->held ? std::optional(gate_->interrupt) : std::nullopt;
    }
    std::uint32_t takeAckInterrupts() override
    {
        const std::lock_guard lock(gate_->mutex);
        ++gate_->takes;
        return gate_->takeRaised();
    }

private:
    std::shared_ptr<PortGate> gate_;
};
