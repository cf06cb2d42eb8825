#include "platform/file/file_descriptor.h"

#include <unistd.h>

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

int FileDescriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FileDescriptor::close()
{
    if (fd_ < 0)
        return true;
    // Linux frees the descriptor even when close fails, so it is never retried.
    return ::close(release()) == 0;
}
