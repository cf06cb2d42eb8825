#pragma once

// The floor of loading a file of lines: one read() of the whole file, then its lines as views
// into the bytes, split at LF. What a load does beyond that is the load's own work.
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct WholeFile
{
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;

    std::string_view text() const { return {bytes.get(), size}; }
};

// None when the file cannot be opened or read whole.
inline std::optional<WholeFile> readWholeFile(const char *path)
{
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info = {};
    WholeFile file;
    if (::fstat(descriptor, &info) == 0) {
        file.size = std::size_t(info.st_size);
        file.bytes.reset(new char[file.size]);
    }
    const bool read =
        file.bytes && ::read(descriptor, file.bytes.get(), file.size) == ssize_t(file.size);
    ::close(descriptor);
    if (!read)
        return std::nullopt;
    return file;
}

// Room is taken at once for lines of about the length given.
inline std::vector<std::string_view> linesOf(std::string_view text, std::size_t typicalLength)
{
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / typicalLength + 1);
    const char *pos = text.data();
    const char *end = pos + text.size();
    while (pos != end) {
        const char *lf = static_cast<const char *>(std::memchr(pos, '\n', std::size_t(end - pos)));
        const char *stop = lf ? lf : end;
        lines.emplace_back(pos, std::size_t(stop - pos));
        pos = lf ? lf + 1 : end;
    }
    return lines;
}
