#include "log/log_file.h"

#include "log/reader_backlog.h"
#include "platform/file/quoted_file_name.h"
#include "table/table_file_clash.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int StandardOutput = 1;

std::string quoted(const QByteArray &name)
{
    return quotedFileName(name.toStdString());
}

std::int64_t linesIn(std::string_view bytes)
{
    return std::count(bytes.begin(), bytes.end(), '\n');
}

std::string linesText(std::int64_t lines, const char *what)
{
    return std::to_string(lines) + (lines == 1 ? " line was " : " lines were ") + what;
}

// Opening a FIFO without O_NONBLOCK waits for a reader; with it, ENXIO says there is none.
std::string openFailure(const QByteArray &path, int error)
{
    struct stat status = {};
    if (error == ENXIO && ::stat(path.constData(), &status) == 0 && S_ISFIFO(status.st_mode))
        return "no program reads from this FIFO";
    return std::strerror(error);
}

// The mode goes through the umask, as for any file a program creates. O_NONBLOCK keeps a FIFO
// without a reader from holding the start for ever, and a reader that stops reading from
// holding the run; O_NOCTTY a terminal from becoming the service's own.
int openByName(const QByteArray &name)
{
    return ::open(name.constData(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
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
{
    retry_.setInterval(RetryInterval);
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { retry(); });
}

LogFile::~LogFile()
{
    finish();
}

bool LogFile::open(const QByteArray &name, std::string_view header)
{
    name_ = name;
    header_ = header;
    if (name == "-") {
        descriptor_ = StandardOutput;
    } else {
        descriptor_ = openByName(name);
        if (descriptor_ < 0) {
            diagnostics_ << "portlampen: cannot open the log file " << quoted(name) << ": "
                         << openFailure(name, errno) << '\n';
            return false;
        }
        ownsDescriptor_ = true;
    }
    startWriting();
    return true;
}

// Once the descriptor is open: a pipe or a terminal starts empty for its reader, and a file
// may end inside a line.
void LogFile::startWriting()
{
    backlog_.reset();
    struct stat status = {};
    regularFile_ = ::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
    lineEndMissing_ = false;
    if (regularFile_) {
        expectedEnd_ = status.st_size;
        if (status.st_size == 0)
            writeToFile(header_, 0);
        else
            lineEndMissing_ = endsInsideALine(descriptor_, status.st_size);
        return;
    }
    if (descriptor_ == StandardOutput) {
        // A descriptor of its own that does not block leaves the flags of what the program was
        // given alone (a shell's terminal); a socket cannot be opened again, so its own flags
        // change, and are put back at the end.
        const int own = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (own >= 0) {
            descriptor_ = own;
            ownsDescriptor_ = true;
        } else if (const int flags = ::fcntl(StandardOutput, F_GETFL);
                   flags >= 0 && (flags & O_NONBLOCK) == 0 &&
                   ::fcntl(StandardOutput, F_SETFL, flags | O_NONBLOCK) == 0) {
            standardOutputFlags_ = flags;
        }
    }
    backlog_ = std::make_unique<ReaderBacklog>(
        descriptor_, calls_.write,
        ReaderBacklog::Events{
            .dropping =
                [this] {
                    diagnostics_ << "portlampen: cannot write to the log file " << quoted(name_)
                                 << ": its reader does not keep up; lines are dropped until it "
                                    "reads again\n"
                                 << std::flush;
                },
            .takenAgain =
                [this](std::int64_t dropped) { sayTakenAgain(linesText(dropped, "dropped")); },
            .failed = [this](int error) { readerFailed(error); },
        });
    backlog_->add(header_);
    if (waitForReader_)
        backlog_->drain(std::nullopt);
}

std::string LogFile::reopen()
{
    if (name_ == "-")
        return {};
    retry_.stop();
    reopening_ = false;
    closeDescriptor();
    const std::string failure = openAgain();
    if (failure.empty()) {
        if (linesLost_ > 0)
            sayTakenAgain(linesText(std::exchange(linesLost_, 0), "lost"));
        failing_ = false;
        return {};
    }
    if (keepTrying_) {
        reopening_ = true;
        retry_.start();
    }
    return failure;
}

// Opens the log by its name again; why not, or empty.
std::string LogFile::openAgain()
{
    // The table file would take the log's lines, and the close would write the table over them.
    if (logIsTableFile(name_))
        return TableFileClash;
    const int opened = openByName(name_);
    if (opened < 0)
        return openFailure(name_, errno);
    descriptor_ = opened;
    ownsDescriptor_ = true;
    startWriting();
    return {};
}

void LogFile::retry()
{
    if (!openAgain().empty())
        return;
    retry_.stop();
    reopening_ = false;
    failing_ = false;
    diagnostics_ << "portlampen: opened the log file " << quoted(name_) << " again; "
                 << (linesLost_ == 0 ? std::string("no line was lost")
                                     : linesText(linesLost_, "lost meanwhile"))
                 << '\n'
                 << std::flush;
    linesLost_ = 0;
}

void LogFile::writeLine(std::string_view line)
{
    const std::int64_t lines = linesIn(line);
    if (reopening_) {
        linesLost_ += lines;
        return;
    }
    if (descriptor_ < 0)
        return;
    if (backlog_) {
        backlog_->add(line);
        if (waitForReader_)
            backlog_->drain(std::nullopt);
        return;
    }
    struct stat status = {};
    if (::fstat(descriptor_, &status) == 0) {
        // Cut back to empty by another program: without a header it would be no log.
        if (status.st_size == 0) {
            expectedEnd_ = 0;
            writeToFile(header_ + std::string(line), lines);
            return;
        }
        // Cut inside a line, or added to without a line end.
        if (status.st_size != expectedEnd_) {
            expectedEnd_ = status.st_size;
            lineEndMissing_ = endsInsideALine(descriptor_, status.st_size);
        }
    }
    if (lineEndMissing_) {
        writeToFile('\n' + std::string(line), lines);
        return;
    }
    writeToFile(line, lines);
}

// Of bytes, lines are lines of the record, whose loss is counted; the rest goes before them.
void LogFile::writeToFile(std::string_view bytes, std::int64_t lines)
{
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
        fail(error, lines);
        return;
    }
    expectedEnd_ += off_t(written);
    lineEndMissing_ = false;
    if (failing_ && !reopening_) {
        failing_ = false;
        sayTakenAgain(linesText(std::exchange(linesLost_, 0), "lost"));
    }
}

// A part line would glue onto whatever comes next in the file, so it goes, as long as nothing
// was appended after it.
void LogFile::takeBack(std::size_t written)
{
    if (written == 0)
        return;
    const off_t end = ::lseek(descriptor_, 0, SEEK_CUR);
    struct stat status = {};
    if (end >= off_t(written) && ::fstat(descriptor_, &status) == 0 && status.st_size == end)
        static_cast<void>(::ftruncate(descriptor_, end - off_t(written)));
}

void LogFile::fail(int error, std::int64_t lines)
{
    const char *reason = error == 0 ? "the system took none of the line" : std::strerror(error);
    if (keepTrying_) {
        if (!std::exchange(failing_, true))
            diagnostics_ << "portlampen: cannot write to the log file " << quoted(name_) << ": "
                         << reason << "; lines are lost until it takes them again\n"
                         << std::flush;
        linesLost_ += lines;
        return;
    }
    diagnostics_ << "portlampen: cannot write to the log file " << quoted(name_) << ": " << reason
                 << "; logging stops\n";
    stop();
}

void LogFile::sayTakenAgain(std::string_view lostOrDropped)
{
    diagnostics_ << "portlampen: the log file " << quoted(name_) << " takes lines again; "
                 << lostOrDropped << '\n'
                 << std::flush;
}

// Also for a reader of standard output that has gone (--log - | head): the log stops while
// the program goes on, which is worth a line.
void LogFile::readerFailed(int error)
{
    const char *reason = error == 0       ? "the system took none of the line"
                         : error == EPIPE ? "its reader has gone"
                                          : std::strerror(error);
    diagnostics_ << "portlampen: cannot write to the log file " << quoted(name_) << ": " << reason
                 << "; logging stops\n"
                 << std::flush;
    // The backlog that tells this stays until the end: it is inside its own call.
    closeDescriptor();
    if (error == EPIPE && readerGone_)
        readerGone_();
}

void LogFile::finish()
{
    retry_.stop();
    reopening_ = false;
    std::int64_t lost = std::exchange(linesLost_, 0);
    if (backlog_ && descriptor_ >= 0)
        lost += backlog_->drain(std::chrono::milliseconds(FinalPatience));
    if (lost > 0)
        diagnostics_ << "portlampen: " << lost << (lost == 1 ? " line" : " lines")
                     << " did not reach the log file " << quoted(name_) << " before the end\n"
                     << std::flush;
    closeDescriptor();
    backlog_.reset();
    if (standardOutputFlags_)
        ::fcntl(StandardOutput, F_SETFL, *std::exchange(standardOutputFlags_, std::nullopt));
}

void LogFile::closeDescriptor()
{
    if (ownsDescriptor_ && calls_.close(descriptor_) != 0) {
        diagnostics_ << "portlampen: cannot close the log file " << quoted(name_) << ": "
                     << std::strerror(errno) << "; its last lines may be lost\n";
    }
    descriptor_ = -1;
    ownsDescriptor_ = false;
}

// After a failure already reported, so a failing close adds nothing.
void LogFile::stop()
{
    if (ownsDescriptor_)
        calls_.close(descriptor_);
    descriptor_ = -1;
    ownsDescriptor_ = false;
}
