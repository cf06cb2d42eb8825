#pragma once

#include <chrono>
#include <optional>
#include <span>

#include <poll.h>

// Rings the reader's thread for a request, for sampling or for its end. A descriptor, so that one
// ppoll() waits for it beside the time of the next sample and any other descriptor: a sample's
// wake-up is that one system call. A condition variable would hand the thread back its mutex
// marked as contended, and every sample's unlock would become a system call of its own.
class Doorbell
{
public:
    Doorbell();
    ~Doorbell();
    Doorbell(const Doorbell &) = delete;
    Doorbell &operator=(const Doorbell &) = delete;

    void ring();
    pollfd watch() const { return {.fd = fd_, .events = POLLIN, .revents = 0}; }
    // After a wait that heard it: quiet again, however often it was rung.
    void quiet();

private:
    int fd_;
};

// Waits until one of the descriptors watched can be read, or the deadline comes; also returns
// early on a signal.
void waitFor(std::span<pollfd> watched,
             std::optional<std::chrono::steady_clock::time_point> deadline);
