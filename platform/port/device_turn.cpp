#include "platform/port/device_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Opening a ppdev device claims nothing; only the lock on the open file counts.
DeviceTurn::DeviceTurn(const std::string &deviceFile)
    : fd_(::open(deviceFile.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC))
{}

DeviceTurn::~DeviceTurn()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool DeviceTurn::take()
{
    return fd_ < 0 || ::flock(fd_, LOCK_EX) == 0;
}

void DeviceTurn::give()
{
    if (fd_ >= 0)
        ::flock(fd_, LOCK_UN);
}
