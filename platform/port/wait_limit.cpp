#include "platform/port/wait_limit.h"

#include <csignal>
#include <mutex>

#include <pthread.h>

#include <unistd.h>

namespace {

// The first real-time signal the C library leaves to programs, which nothing else in this
// program (Qt, libieee1284) uses. Its default action ends the process, and an ignored signal
// interrupts no call: it gets a handler that does nothing.
int interruptSignal()
{
    return SIGRTMIN;
}

void ignoreSignal(int) {}

void installHandlerOnce()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action = {};
        action.sa_handler = ignoreSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the interrupted call must give up
        ::sigaction(interruptSignal(), &action, nullptr);
    });
}

timespec toTimespec(std::chrono::microseconds duration)
{
    return {.tv_sec = static_cast<time_t>(duration.count() / 1'000'000),
            .tv_nsec = static_cast<long>(duration.count() % 1'000'000 * 1000)};
}

} // namespace

WaitLimit::WaitLimit(std::chrono::microseconds limit) : limit_(limit)
{
    installHandlerOnce();
    // A reader's thread blocks the process's signals, but this one must come through.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, interruptSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = interruptSignal();
#ifdef sigev_notify_thread_id
    event.sigev_notify_thread_id = ::gettid();
#else
    event._sigev_un._tid = ::gettid(); // glibc 2.36 lacks the documented name: the field it names
#endif
    made_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    // It fires again and again: a call that starts waiting after the first signal is
    // interrupted by the next.
    every_ = {.it_interval = toTimespec(limit), .it_value = toTimespec(limit)};
}

WaitLimit::~WaitLimit()
{
    if (made_)
        ::timer_delete(timer_);
}

bool WaitLimit::start()
{
    const auto now = std::chrono::steady_clock::now();
    if (running_ && now - startedAt_ < limit_ / 2)
        return true;
    running_ = made_ && ::timer_settime(timer_, 0, &every_, nullptr) == 0;
    startedAt_ = now;
    return running_;
}

void WaitLimit::stop()
{
    if (!running_)
        return;
    const itimerspec stopped = {};
    ::timer_settime(timer_, 0, &stopped, nullptr);
    running_ = false;
}
