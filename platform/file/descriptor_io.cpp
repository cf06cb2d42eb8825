#include "platform/file/descriptor_io.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

bool readWholeFile(int fd, std::string &bytes)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // What the size says, and no more: a file that grows while it is read, or one that never
    // ends, must not keep the read going until memory runs out. One that shrinks ends early.
    bytes.resize(std::size_t(std::max<off_t>(info.st_size, 0)));
    std::size_t used = 0;
    while (used < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + used, bytes.size() - used, off_t(used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        used += std::size_t(got);
    }
    bytes.resize(used);
    return true;
}

bool writeAllAt(int fd, const char *data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, size, offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= std::size_t(put);
        offset += put;
    }
    return true;
}
