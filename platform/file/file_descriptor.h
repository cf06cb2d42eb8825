#pragma once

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
