#include "table/changed_on_disk.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_descriptor.h"

#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MostKeptVersions = 1000;

std::string keptName(const char *fileName, int number)
{
    std::string name = std::string(fileName) + ".other-copy";
    if (number > 1)
        name += '-' + std::to_string(number);
    return name;
}

} // namespace

std::optional<std::string> changedOnDisk(const char *fileName, const TableFileVersion &known)
{
    try {
        const FileDescriptor fd(::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        // A file taken away holds nothing typed.
        if (!fd)
            return std::nullopt;
        // What cannot be read as a regular file cannot be told apart, nor would a save go over it.
        std::string bytes;
        if (!readWholeFile(fd.get(), bytes) ||
            tableFileDigest(bytes.data(), bytes.size()) == known.digest)
            return std::nullopt;
        return bytes;
    } catch (const std::exception &) {
        return std::nullopt; // too large to hold: the save that follows would fail as well
    }
}

std::string keepBeside(const char *fileName, const std::string &bytes)
{
    for (int number = 1; number <= MostKeptVersions; ++number) {
        const std::string name = keptName(fileName, number);
        FileDescriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno == EEXIST)
            continue;
        if (fd && writeAllAt(fd.get(), bytes.data(), bytes.size(), 0) && ::fsync(fd.get()) == 0 &&
            fd.close())
            return name;
        if (fd)
            ::unlink(name.c_str());
        return {};
    }
    return {};
}
