#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// An open file descriptor, closed with the object. File names stay bytes from end to end: a
// folder name need not be valid text in any encoding.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    ~FileDescriptor();

    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }
    int release();
    // A failed close can be the first report of a failed write.
    bool close();

private:
    int fd_ = -1;
};

// A regular file from its start, as far as its size said when the read began; false for
// anything else (a FIFO, a device, a socket), which is not read at all.
bool readWholeFile(int fd, std::string &bytes);
// Every byte at the offset, or false.
bool writeAllAt(int fd, const char *data, std::size_t size, off_t offset);
