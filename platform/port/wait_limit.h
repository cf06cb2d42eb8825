#pragma once

#include <chrono>

#include <ctime>

// While started, a blocking system call of the thread that made it fails with EINTR once it has
// waited longer than the limit. ppdev serves a PPCLAIM that waits for the port under the lock
// that all its calls share, so the port's holder could not even release it: the waiting claim
// must end by itself. Made once per reading thread: making and deleting its timer for every read
// cost more system calls than the read itself.
class WaitLimit
{
public:
    explicit WaitLimit(std::chrono::microseconds limit);
    ~WaitLimit();
    WaitLimit(const WaitLimit &) = delete;
    WaitLimit &operator=(const WaitLimit &) = delete;

    // Until stop(), blocking calls of the thread are limited. False without a timer: nothing
    // would end a wait, so the caller must not make the call. A limit started less than half of
    // it ago runs on, which ends a wait sooner, never later: samples close together set the timer
    // only every few reads.
    bool start();
    void stop();

    std::chrono::microseconds limit() const { return limit_; }

private:
    timer_t timer_{};
    bool made_ = false;
    bool running_ = false;
    itimerspec every_{};
    std::chrono::microseconds limit_;
    std::chrono::steady_clock::time_point startedAt_;
};
