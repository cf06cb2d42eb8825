#include "log_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int StandardOutput = 1;

bool isEmpty(int descriptor)
{
    struct stat status = {};
    // A pipe or a terminal starts empty for its reader.
    return ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0;
}

} // namespace

LogFile::LogFile(std::ostream &diagnostics) : diagnostics_(diagnostics) {}

LogFile::~LogFile()
{
    stop();
}

bool LogFile::open(const QString &name, std::string_view header)
{
    name_ = name;
    if (name == QStringLiteral("-")) {
        descriptor_ = StandardOutput;
    } else {
        // The mode goes through the umask, as for any file a program creates.
        descriptor_ = ::open(QFile::encodeName(name).constData(),
                             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor_ < 0) {
            diagnostics_ << "portlampen: cannot open the log file \"" << name.toStdString()
                         << "\": " << std::strerror(errno) << '\n';
            return false;
        }
        ownsDescriptor_ = true;
    }
    if (isEmpty(descriptor_))
        writeLine(header);
    return true;
}

void LogFile::writeLine(std::string_view line)
{
    while (isWriting() && !line.empty()) {
        const ssize_t written = ::write(descriptor_, line.data(), line.size());
        if (written >= 0) {
            // Only a full disk cuts a line short; writing the rest reports it.
            line.remove_prefix(std::size_t(written));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EPIPE) {
            diagnostics_ << "portlampen: cannot write to the log file \"" << name_.toStdString()
                         << "\": " << std::strerror(errno) << "; logging stops\n";
        }
        stop();
    }
}

void LogFile::stop()
{
    if (ownsDescriptor_)
        ::close(descriptor_);
    descriptor_ = -1;
    ownsDescriptor_ = false;
}
