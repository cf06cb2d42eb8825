#include "platform/file/file_rewrite.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_descriptor.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Outcome
{
    Done,
    Failed,
    NotPossible
};

// A writer that throws (no memory for its buffer) fails like one that returns false.
bool produce(const ContentWriter &write, const ByteSink &sink)
{
    try {
        return write(sink);
    } catch (const std::exception &) {
        errno = ENOMEM;
        return false;
    }
}

// Why a file that is not a regular one cannot take the content.
bool notRegular(mode_t mode)
{
    errno = S_ISDIR(mode) ? EISDIR : ENOTSUP;
    return false;
}

// Writes the content at the start of the file, then cuts the file to it and makes it durable.
bool writeContent(int fd, const ContentWriter &write)
{
    off_t written = 0;
    const ByteSink sink = [fd, &written](const char *data, std::size_t size) {
        if (!writeAllAt(fd, data, size, written))
            return false;
        written += off_t(size);
        return true;
    };
    return produce(write, sink) && ::ftruncate(fd, written) == 0 && ::fsync(fd) == 0;
}

// A new file beside `name`, under a name no one else uses.
FileDescriptor createBeside(const std::string &name, mode_t mode, std::string &temporary)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", unsigned(random()));
        temporary = name + suffix;
        FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd || errno != EEXIST)
            return fd;
    }
    return {};
}

// `existing` is the file being replaced, or null for a new one.
Outcome replace(const char *name, const struct stat *existing, const ContentWriter &write)
{
    std::string temporary;
    // A new table file gets the usual mode under the umask; a replacement gets the old one.
    FileDescriptor fd = createBeside(name, existing ? 0600 : 0666, temporary);
    if (!fd)
        return Outcome::NotPossible;
    // Root can give the new file the old owner; anyone else only when it is theirs already.
    // The mode comes after the owner, whose change would clear set-id bits.
    if (existing && (::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0 ||
                     ::fchmod(fd.get(), existing->st_mode & 07777) != 0)) {
        ::unlink(temporary.c_str());
        return Outcome::NotPossible;
    }
    if (!writeContent(fd.get(), write) || !fd.close() || ::rename(temporary.c_str(), name) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Keeps the old bytes on disk beside the file while it is rewritten in place, so that a crash
// part-way leaves them under a name of their own; returns that name, or empty when the folder
// takes no new file and only the copy in memory is left.
std::string keepCopyBeside(const std::string &name, const std::string &bytes)
{
    std::string copy;
    FileDescriptor fd = createBeside(name, 0600, copy);
    if (!fd)
        return {};
    if (writeAllAt(fd.get(), bytes.data(), bytes.size(), 0) && ::fsync(fd.get()) == 0 && fd.close())
        return copy;
    ::unlink(copy.c_str());
    return {};
}

bool rewriteInPlace(const char *name, const ContentWriter &write)
{
    FileDescriptor fd(::open(name, O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return false;
    std::string old;
    try {
        if (!readWholeFile(fd.get(), old))
            return false;
    } catch (const std::exception &) {
        errno = ENOMEM;
        return false; // no room to keep the old bytes: the file is not touched
    }
    const std::string copy = keepCopyBeside(name, old);
    const bool done = writeContent(fd.get(), write) && fd.close();
    const int error = errno;
    // The new bytes went over the old ones without cutting the file first, so the old bytes
    // fit again where they were.
    const bool undone = !done && writeAllAt(fd.get(), old.data(), old.size(), 0) &&
                        ::ftruncate(fd.get(), off_t(old.size())) == 0 && ::fsync(fd.get()) == 0;
    // Only a file that is neither the new nor the old table again keeps its copy.
    if (!copy.empty() && (done || undone))
        ::unlink(copy.c_str());
    errno = error;
    return done;
}

bool hasWriteBit(mode_t mode)
{
    return mode & (S_IWUSR | S_IWGRP | S_IWOTH);
}

} // namespace

bool rewriteFile(const char *name, const ContentWriter &write)
{
    struct stat entry = {};
    if (::lstat(name, &entry) != 0)
        return errno == ENOENT && replace(name, nullptr, write) == Outcome::Done;

    // Anything but a regular file (a FIFO, a device, a socket) is left alone, not even opened.
    struct stat target = {};
    if (::stat(name, &target) != 0)
        return false;
    if (!S_ISREG(target.st_mode))
        return notRegular(target.st_mode);

    // Opening it for writing is the test that the file may be written at all.
    FileDescriptor probe(::open(name, O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat file = {};
    if (!probe || ::fstat(probe.get(), &file) != 0)
        return false;
    probe.close();
    if (!S_ISREG(file.st_mode))
        return notRegular(file.st_mode);
    // Root may write any file, but one without write permission is meant to be kept.
    if (!hasWriteBit(file.st_mode)) {
        errno = EACCES;
        return false;
    }

    // No link left means another save has just put a new file under the name: that one is
    // replaced in turn, not the unlinked file that nobody would see again.
    if (!S_ISLNK(entry.st_mode) && file.st_nlink <= 1) {
        const Outcome replaced = replace(name, &file, write);
        if (replaced != Outcome::NotPossible)
            return replaced == Outcome::Done;
    }
    return rewriteInPlace(name, write);
}

bool keepAsBackup(const char *name)
{
    struct stat file = {};
    if (::stat(name, &file) != 0)
        return false;
    if (!S_ISREG(file.st_mode))
        return notRegular(file.st_mode);
    const std::string backup = std::string(name) + '~';
    return ::rename(name, backup.c_str()) == 0;
}
