#include "table/table_file_clash.h"

#include "platform/file/file_descriptor.h"
#include "table/table_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int StandardOutput = 1;

bool isTableFile(const struct stat &status)
{
    struct stat table = {};
    return ::stat(TableFileName, &table) == 0 && table.st_dev == status.st_dev &&
           table.st_ino == status.st_ino;
}

} // namespace

bool logIsTableFile(const QByteArray &name)
{
    struct stat status = {};
    if (name == "-")
        return ::fstat(StandardOutput, &status) == 0 && isTableFile(status);
    const QByteArray &path = name;
    if (::stat(path.constData(), &status) == 0)
        return isTableFile(status);
    // A new file cannot be a table file that is there already.
    if (errno != ENOENT || ::access(TableFileName, F_OK) == 0)
        return false;
    const FileDescriptor made(
        ::open(path.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!made || ::fstat(made.get(), &status) != 0 || !isTableFile(status))
        return false;
    // It was not there before: what was made is taken away.
    ::unlink(TableFileName);
    return true;
}

bool replayIsTableFile(const QByteArray &name)
{
    struct stat status = {};
    // Standard input, whose values are read as they come, is never saved over.
    return name != "-" && ::stat(name.constData(), &status) == 0 && isTableFile(status);
}
