#pragma once

#include <chrono>

#include <ctime>

// A timer that signals the thread that made it, made once per reading thread: making and
// deleting it for every read cost more system calls than the read itself.
class WaitTimer
{
public:
    explicit WaitTimer(std::chrono::microseconds limit);
    ~WaitTimer();
    WaitTimer(const WaitTimer &) = delete;
    WaitTimer &operator=(const WaitTimer &) = delete;

    // Until stop(), blocking calls of the thread are limited as under a WaitLimit; false
    // without a timer. A limit started less than half of it ago runs on, which ends a wait
    // sooner, never later: samples close together set the timer only every few reads.
    bool start();
    void stop();

private:
    timer_t timer_{};
    bool made_ = false;
    bool running_ = false;
    itimerspec every_{};
    std::chrono::microseconds limit_;
    std::chrono::steady_clock::time_point startedAt_;
};

// While it lives, a blocking system call of the thread that made the timer fails with EINTR
// once it has waited longer than the limit. ppdev serves a PPCLAIM that waits for the port
// under the lock that all its calls share, so the port's holder could not even release it: the
// waiting claim must end by itself.
class WaitLimit
{
public:
    explicit WaitLimit(WaitTimer &timer);
    ~WaitLimit();
    WaitLimit(const WaitLimit &) = delete;
    WaitLimit &operator=(const WaitLimit &) = delete;

    // Without a timer nothing would end a wait: the caller must not make the call.
    bool armed() const { return armed_; }

private:
    WaitTimer &timer_;
    bool armed_ = false;
};
