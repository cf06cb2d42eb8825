#include "ppdev_calls.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int openDevice(const char *deviceFile)
{
    return ::open(deviceFile, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

int claim(int fd)
{
    return ::ioctl(fd, PPCLAIM);
}

bool readRegister(int fd, unsigned long request, std::uint8_t *value)
{
    unsigned char byte = 0;
    if (::ioctl(fd, request, &byte) != 0)
        return false;
    *value = byte;
    return true;
}

bool readData(int fd, std::uint8_t *value)
{
    return readRegister(fd, PPRDATA, value);
}

bool readStatus(int fd, std::uint8_t *value)
{
    return readRegister(fd, PPRSTATUS, value);
}

void closeDevice(int fd)
{
    ::close(fd);
}

} // namespace

PpdevCalls realPpdevCalls()
{
    return {
        .open = openDevice,
        .claim = claim,
        .readData = readData,
        .readStatus = readStatus,
        .close = closeDevice,
    };
}
