#include "log/log_file.h"

#include "platform/file/quoted_file_name.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int StandardOutput = 1;

std::string quoted(const QByteArray &name)
{
    return quotedFileName(name.toStdString());
}

// Opening a FIFO without O_NONBLOCK waits for a reader; with it, ENXIO says there is none.
std::string openFailure(const QByteArray &path, int error)
{
    struct stat status = {};
    if (error == ENXIO && ::stat(path.constData(), &status) == 0 && S_ISFIFO(status.st_mode))
        return "no program reads from this FIFO";
    return std::strerror(error);
}

// Whether the last byte of a regular file of that size is not a line end. The log's own
// descriptor only writes, so the byte is read through a second one; a file that may not be
// read counts as ended.
bool endsInsideALine(int descriptor, off_t size)
{
    const std::string ownPath = "/proc/self/fd/" + std::to_string(descriptor);
    const int reader = ::open(ownPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0)
        return false;
    char last = '\n';
    const bool read = ::pread(reader, &last, 1, size - 1) == 1;
    ::close(reader);
    return read && last != '\n';
}

} // namespace

LogFileCalls systemLogFileCalls()
{
    return {.write = ::write, .close = ::close};
}

LogFile::LogFile(std::ostream &diagnostics, LogFileCalls calls)
    : diagnostics_(diagnostics), calls_(calls)
{}

LogFile::~LogFile()
{
    if (ownsDescriptor_ && calls_.close(descriptor_) != 0) {
        diagnostics_ << "portlampen: cannot close the log file " << quoted(name_) << ": "
                     << std::strerror(errno) << "; its last lines may be lost\n";
    }
}

bool LogFile::open(const QByteArray &name, std::string_view header)
{
    name_ = name;
    header_ = header;
    if (name == "-") {
        descriptor_ = StandardOutput;
    } else {
        // The mode goes through the umask, as for any file a program creates. O_NONBLOCK keeps
        // a FIFO without a reader from holding the start for ever, and a reader that stops
        // reading from holding the window.
        descriptor_ =
            ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (descriptor_ < 0) {
            diagnostics_ << "portlampen: cannot open the log file " << quoted(name) << ": "
                         << openFailure(name, errno) << '\n';
            return false;
        }
        ownsDescriptor_ = true;
    }
    struct stat status = {};
    regularFile_ = ::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
    // A pipe or a terminal starts empty for its reader.
    if (!regularFile_ || status.st_size == 0)
        write(header);
    else
        lineEndMissing_ = endsInsideALine(descriptor_, status.st_size);
    return true;
}

bool LogFile::reopen()
{
    if (name_ == "-")
        return isWriting();
    if (ownsDescriptor_ && calls_.close(descriptor_) != 0) {
        diagnostics_ << "portlampen: cannot close the log file " << quoted(name_) << ": "
                     << std::strerror(errno) << "; its last lines may be lost\n";
    }
    descriptor_ = -1;
    ownsDescriptor_ = false;
    lineEndMissing_ = false;
    return open(name_, header_);
}

void LogFile::writeLine(std::string_view line)
{
    if (!isWriting())
        return;
    struct stat status = {};
    if (regularFile_ && ::fstat(descriptor_, &status) == 0 && status.st_size == 0) {
        // Cut back to empty by another program: without a header it would be no log.
        write(header_ + std::string(line));
        return;
    }
    if (lineEndMissing_) {
        write('\n' + std::string(line));
        return;
    }
    write(line);
}

void LogFile::write(std::string_view bytes)
{
    // Standard output may be a pipe or a terminal that blocks; a line short enough for one
    // pipe write goes in whole whenever there is room, and no room means a reader that does not
    // keep up: the window must not wait for it.
    if (!regularFile_) {
        pollfd room = {descriptor_, POLLOUT, 0};
        if (::poll(&room, 1, 0) == 0) {
            fail(EAGAIN);
            return;
        }
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result =
            calls_.write(descriptor_, bytes.data() + written, bytes.size() - written);
        if (result > 0) {
            // Only a full disk cuts a line short; writing the rest reports it.
            written += std::size_t(result);
            continue;
        }
        if (result < 0 && errno == EINTR)
            continue;
        // A write that takes nothing and reports nothing would be tried for ever.
        const int error = result < 0 ? errno : 0;
        takeBack(written);
        fail(error);
        return;
    }
    lineEndMissing_ = false;
    if (linesLost_ > 0) {
        diagnostics_ << "portlampen: the log file " << quoted(name_) << " takes lines again; "
                     << linesLost_ << (linesLost_ == 1 ? " line was" : " lines were") << " lost\n"
                     << std::flush;
        linesLost_ = 0;
    }
}

// A part line would glue onto whatever comes next in the file, so it goes, as long as nothing
// was appended after it.
void LogFile::takeBack(std::size_t written)
{
    if (written == 0 || !regularFile_)
        return;
    const off_t end = ::lseek(descriptor_, 0, SEEK_CUR);
    struct stat status = {};
    if (end >= off_t(written) && ::fstat(descriptor_, &status) == 0 && status.st_size == end)
        static_cast<void>(::ftruncate(descriptor_, end - off_t(written)));
}

void LogFile::fail(int error)
{
    // Also for a reader of standard output that has gone (--log - | head): the log stops while
    // the program goes on, which is worth a line.
    const char *reason = error == 0        ? "the system took none of the line"
                         : error == EPIPE  ? "its reader has gone"
                         : error == EAGAIN ? "its reader does not keep up"
                                           : std::strerror(error);
    if (keepTrying_ && regularFile_) {
        if (linesLost_++ == 0)
            diagnostics_ << "portlampen: cannot write to the log file " << quoted(name_) << ": "
                         << reason << "; lines are lost until it takes them again\n"
                         << std::flush;
        return;
    }
    diagnostics_ << "portlampen: cannot write to the log file " << quoted(name_) << ": " << reason
                 << "; logging stops\n";
    stop();
}

// After a failure already reported, so a failing close adds nothing.
void LogFile::stop()
{
    if (ownsDescriptor_)
        calls_.close(descriptor_);
    descriptor_ = -1;
    ownsDescriptor_ = false;
}
