#pragma once

#include <string>

// Copies of the program take turns on a port through an advisory lock on its device file, so
// that none of them ever claims the port while another copy holds it. A claim that waits for
// another copy would have to be cut off, and the kernel can hang when such a device goes away
// while the port is handed over. A turn lasts one read, so waiting for it is short; only a copy
// that sees no other keeps its turn between reads close together.
class DeviceTurn
{
public:
    // Without the device file there is nobody to take turns with: every turn is free.
    explicit DeviceTurn(const std::string &deviceFile);
    ~DeviceTurn();
    DeviceTurn(const DeviceTurn &) = delete;
    DeviceTurn &operator=(const DeviceTurn &) = delete;

    // Waits while another copy has its turn; false when a signal ends the wait (a WaitLimit).
    // A turn already held is taken at once.
    bool take();
    void give();

    // Whether another copy has the device file open, or that cannot be told.
    bool othersPresent() const;

private:
    int fd_ = -1;
    bool held_ = false;
};
