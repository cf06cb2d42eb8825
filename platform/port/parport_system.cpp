#include "parport_system.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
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

} // namespace

ParportSystem realParportSystem()
{
    return {
        .listFolder = listFolder,
        .readLine = readLine,
        .openError = openError,
        .deviceFileFacts = deviceFileFacts,
        .isRoot = isRoot,
        .resolvePath = resolvePath,
    };
}
