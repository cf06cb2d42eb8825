#pragma once

#include <cstdint>

// The kernel's ppdev calls the reader makes, as a table so tests can stand in for the kernel.
struct PpdevCalls
{
    // A file descriptor, or -1 with errno set.
    int (*open)(const char *deviceFile);
    // 0 once the port is ours, or -1 with errno set (EINTR when the wait was cut short).
    int (*claim)(int fd);
    bool (*readData)(int fd, std::uint8_t *value);
    bool (*readStatus)(int fd, std::uint8_t *value);
    // Releases a claimed port too, and takes an interrupted claim off the port's wait list.
    void (*close)(int fd);
};

PpdevCalls realPpdevCalls();
