#include "platform/port/parport_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <grp.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::vector<std::string> listFolder(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(path, error))
        names.push_back(entry.path().filename().string());
    return names;
}

std::optional<std::string> readLine(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    return line;
}

LineRereader rereadLine(const std::string &path)
{
    const auto fd = std::make_shared<int>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (*fd < 0)
        return [path] { return readLine(path); };
    const std::shared_ptr<const int> closer(fd.get(), [fd](const int *) { ::close(*fd); });
    return [closer]() -> std::optional<std::string> {
        // /proc/sys files give their content anew from offset 0; one line is short.
        char text[256];
        const ssize_t size = ::pread(*closer, text, sizeof text, 0);
        if (size <= 0)
            return std::nullopt;
        const std::string_view line(text, std::size_t(size));
        return std::string(line.substr(0, line.find('\n')));
    };
}

int openError(const std::string &path)
{
    // Opening a ppdev device claims nothing, so this cannot disturb the port's holder.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::optional<DeviceFileFacts> deviceFileFacts(const std::string &path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    const group *owner = ::getgrgid(status.st_gid);
    return DeviceFileFacts{owner ? owner->gr_name : std::to_string(status.st_gid), status.st_mode};
}

bool isRoot()
{
    return ::geteuid() == 0;
}

std::optional<std::string> resolvePath(const std::string &path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved.string();
}

// Whether two files are one: for a device the device itself, whatever its path. A copy in
// another mount namespace has a /dev/parport0 of its own, which may be another port or none.
bool sameFile(const struct stat &a, const struct stat &b)
{
    if (S_ISCHR(a.st_mode) || S_ISCHR(b.st_mode))
        return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptors by which a process has the file open.
std::vector<unsigned long> descriptorsOf(const std::filesystem::path &process,
                                         const struct stat &file)
{
    std::vector<unsigned long> descriptors;
    std::error_code error;
    for (const auto &fd : std::filesystem::directory_iterator(process / "fd", error)) {
        struct stat opened = {};
        if (::stat(fd.path().c_str(), &opened) == 0 && sameFile(opened, file))
            descriptors.push_back(std::stoul(fd.path().filename().string()));
    }
    return descriptors;
}

// Whether a thread of the process sleeps in ioctl(fd, PPCLAIM) on one of the descriptors. Its
// syscall file names the call it is blocked in and the arguments: "16 0x5 0x708b ..." on x86_64,
// "running" while it runs. Unknown when no thread's file may be read.
std::optional<bool> waitsInClaim(const std::filesystem::path &process,
                                 const std::vector<unsigned long> &descriptors)
{
    std::optional<bool> waits;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator(process / "task", error)) {
        const auto call = readLine(task.path() / "syscall");
        if (!call)
            continue;
        long number = -1;
        unsigned long fd = 0;
        unsigned long request = 0;
        if (std::sscanf(call->c_str(), "%ld %lx %lx", &number, &fd, &request) == 3 &&
            number == SYS_ioctl && request == PPCLAIM &&
            std::find(descriptors.begin(), descriptors.end(), fd) != descriptors.end())
            return true;
        waits = false;
    }
    return waits;
}

std::vector<FileUser> programsUsing(const std::string &path)
{
    struct stat file = {};
    if (::stat(path.c_str(), &file) != 0)
        return {};
    const std::string self = std::to_string(::getpid());
    const std::optional<std::string> ownName = readLine("/proc/self/comm");
    std::vector<FileUser> users;
    std::error_code error;
    for (const auto &process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::vector<unsigned long> descriptors = descriptorsOf(process.path(), file);
        if (descriptors.empty())
            continue;
        const auto name = readLine(process.path() / "comm");
        users.push_back({.pid = std::stoi(pid),
                         .name = name ? *name : std::string("?"),
                         .sameProgram = name && name == ownName,
                         .waitsInClaim = waitsInClaim(process.path(), descriptors)});
    }
    return users;
}

} // namespace

ParportSystem realParportSystem()
{
    return {
        .listFolder = listFolder,
        .readLine = readLine,
        .rereadLine = rereadLine,
        .openError = openError,
        .deviceFileFacts = deviceFileFacts,
        .isRoot = isRoot,
        .resolvePath = resolvePath,
        .programsUsing = programsUsing,
    };
}
