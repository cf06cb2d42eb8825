#include "ppdev_access.h"

#include "wait_limit.h"

std::optional<std::uint8_t> readThroughPpdev(const PpdevCalls &calls, const std::string &deviceFile,
                                             ParportRegister which,
                                             std::chrono::microseconds waitLimit)
{
    const int fd = calls.open(deviceFile.c_str());
    if (fd < 0)
        return std::nullopt;
    // Copies of this program take turns through the device file's lock, so none of them waits
    // in a claim for another: a claim given up while another copy releases the port has frozen
    // the kernel.
    bool claimed = false;
    if (calls.tryLock(fd)) {
        const WaitLimit limit(waitLimit);
        claimed = limit.armed() && calls.claim(fd) == 0;
    }
    std::uint8_t value = 0;
    const bool read = claimed && (which == ParportRegister::Data ? calls.readData(fd, &value)
                                                                 : calls.readStatus(fd, &value));
    calls.close(fd);
    return read ? std::optional(value) : std::nullopt;
}
