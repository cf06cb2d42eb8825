#include "ppdev_access.h"

#include "wait_limit.h"

std::optional<std::uint8_t> readThroughPpdev(const PpdevCalls &calls, const std::string &deviceFile,
                                             ParportRegister which,
                                             std::chrono::microseconds waitLimit)
{
    const int fd = calls.open(deviceFile.c_str());
    if (fd < 0)
        return std::nullopt;
    bool claimed = false;
    {
        const WaitLimit limit(waitLimit);
        claimed = limit.armed() && calls.claim(fd) == 0;
    }
    std::uint8_t value = 0;
    const bool read = claimed && (which == ParportRegister::Data ? calls.readData(fd, &value)
                                                                 : calls.readStatus(fd, &value));
    calls.close(fd);
    return read ? std::optional(value) : std::nullopt;
}
