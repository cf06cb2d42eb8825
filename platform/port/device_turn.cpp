#include "platform/port/device_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Every copy holds a read lock on the file's first byte while it lives, an open file's own lock
// (OFD), which the turn's flock() never meets: one copy sees another by the lock, also within
// one process.
struct flock firstByte(short type)
{
    return {.l_type = type, .l_whence = SEEK_SET, .l_start = 0, .l_len = 1, .l_pid = 0};
}

} // namespace

// Opening a ppdev device claims nothing; only the lock on the open file counts.
DeviceTurn::DeviceTurn(const std::string &deviceFile)
    : fd_(::open(deviceFile.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC))
{
    struct flock present = firstByte(F_RDLCK);
    if (fd_ >= 0)
        ::fcntl(fd_, F_OFD_SETLK, &present);
}

DeviceTurn::~DeviceTurn()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool DeviceTurn::take()
{
    if (fd_ < 0 || held_)
        return true;
    held_ = ::flock(fd_, LOCK_EX) == 0;
    return held_;
}

void DeviceTurn::give()
{
    if (!held_)
        return;
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

bool DeviceTurn::othersPresent() const
{
    if (fd_ < 0)
        return false;
    // Another copy's read lock is in the way of a write lock; one's own is not.
    struct flock probe = firstByte(F_WRLCK);
    return ::fcntl(fd_, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}
