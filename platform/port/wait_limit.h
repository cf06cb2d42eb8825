#pragma once

#include <chrono>

#include <ctime>

// While it lives, a blocking system call of the thread that made it fails with EINTR once it
// has waited longer than the limit. ppdev serves a PPCLAIM that waits for the port under the
// lock that all its calls share, so the port's holder could not even release it: the waiting
// claim must end by itself.
class WaitLimit
{
public:
    explicit WaitLimit(std::chrono::microseconds limit);
    ~WaitLimit();
    WaitLimit(const WaitLimit &) = delete;
    WaitLimit &operator=(const WaitLimit &) = delete;

    // Without a timer nothing would end a wait: the caller must not make the call.
    bool armed() const { return armed_; }

private:
    timer_t timer_{};
    bool armed_ = false;
};
