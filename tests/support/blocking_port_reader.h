#pragma once

#include "platform/port/port_reader.h"
#include "tests/support/port_reading_text.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A port whose reads the test can hold up, as the kernel holds up a read while another
// program's claim waits. The test keeps the gate; the reader, made on a reader's thread, shares it.
struct PortGate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
    int value = 0;   // what a read gives: the value when it began, as a late answer does
    int reads = 0;   // reads begun
    int waiting = 0; // reads held at the gate now
    int rests = 0;
    std::optional<std::chrono::steady_clock::time_point> nextRead; // as the last rest said
    std::thread::id readerThread;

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

private:
    std::shared_ptr<PortGate> gate_;
};
