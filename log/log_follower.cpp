#include "log/log_follower.h"

#include "log/followed_record.h"
#include "log/log_line.h"
#include "log/log_pieces.h"
#include "log/open_log_for_reading.h"
#include "log/skipped_lines_line.h"
#include "platform/file/quoted_file_name.h"
#include "record/change_store.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough that the bytes and their records stay in the processor's cache between reading
// and storing them; a check of a growing file reads at most PiecesPerCheck of them.
constexpr std::size_t PieceSize = 256 << 10;
constexpr int PiecesPerCheck = 16;
// A last line without its LF in a file untouched for this long was torn off, not being written.
constexpr std::chrono::seconds TornAfter{2};

RecordTime modified(const struct stat &status)
{
    return std::chrono::floor<std::chrono::milliseconds>(
        RecordTime(std::chrono::seconds(status.st_mtim.tv_sec)) +
        std::chrono::nanoseconds(status.st_mtim.tv_nsec));
}

} // namespace

LogFollower::LogFollower(ChangeStore &store, std::ostream &diagnostics,
                         std::chrono::milliseconds checkInterval)
    : store_(store), diagnostics_(diagnostics)
{
    timer_.setInterval(checkInterval);
    connect(&timer_, &QTimer::timeout, this, &LogFollower::check);
}

bool LogFollower::open(const QByteArray &name)
{
    name_ = name;
    const auto fail = [this](Refusal refusal, const char *reason) {
        refusal_ = refusal;
        diagnostics_ << "portlampen: cannot show the log " << quotedFileName(name_.toStdString())
                     << ": " << reason << '\n';
        return false;
    };
    LogForReading log = openLogForReading(name);
    if (!log.error.empty())
        return fail({Refusal::Why::CannotOpen, log.errorNumber}, log.error.c_str());
    if (!S_ISREG(log.status.st_mode))
        return fail({Refusal::Why::NotARegularFile}, "not a regular file");
    descriptor_ = std::move(log.descriptor);
    // Lines with a reading are no shorter than this; those without are few.
    store_.reserve(std::size_t(log.status.st_size) / ShortestLogLine + 1);
    if (!readOn(Reading::All))
        return false;
    // No longer being written: a last line without its LF is as whole as it will get.
    if (nowToTheMillisecond() - modified(log.status) > TornAfter) {
        records_.clear();
        reader_.finish(records_);
        storeRecords();
    }
    if (reader_.header() != LogReader::Header::Found && log.status.st_size == 0)
        return fail({Refusal::Why::Empty}, "the file is empty, not a log of portlampen --log");
    if (reader_.header() != LogReader::Header::Found)
        return fail({Refusal::Why::NotALog}, "not a log of portlampen --log (another first line)");
    reportSkipped(0);
    return true;
}

void LogFollower::startFollowing()
{
    timer_.start();
}

RecordTime LogFollower::end() const
{
    return followedEnd(store_);
}

bool LogFollower::lastLineIsOld() const
{
    return ::lastLineIsOld(store_);
}

bool LogFollower::readOn(Reading reading)
{
    records_.clear();
    const LogPiecesRead read = readLogPieces(
        descriptor_.get(), reader_, records_, PieceSize,
        reading == Reading::Some ? PiecesPerCheck : std::numeric_limits<int>::max(), [this] {
            storeRecords();
            records_.clear();
        });
    offset_ += read.bytes;
    if (!read.error.empty()) {
        refusal_ = Refusal{Refusal::Why::CannotRead, read.errorNumber};
        diagnostics_ << "portlampen: cannot read the log " << quotedFileName(name_.toStdString())
                     << ": " << read.error << '\n';
        return false;
    }
    return true;
}

void LogFollower::storeRecords()
{
    storeLogRecords(store_, records_, reader_.columns());
}

void LogFollower::check()
{
    checkName();
    struct stat status = {};
    if (::fstat(descriptor_.get(), &status) != 0)
        return;
    if (status.st_size < offset_) {
        // Cut back or emptied: what it holds now is read from its start, and the old record
        // is no longer shown, also while nothing new has come.
        restart();
        if (status.st_size == 0)
            emit grown();
    }
    if (status.st_size == offset_)
        return;
    const std::int64_t skipped = reader_.skippedLines();
    if (!readOn(Reading::Some)) {
        timer_.stop();
        return;
    }
    if (reader_.header() == LogReader::Header::Foreign) {
        diagnostics_ << "portlampen: the log " << quotedFileName(name_.toStdString())
                     << " is no longer a log of portlampen --log; it is no longer followed\n";
        timer_.stop();
        return;
    }
    reportSkipped(skipped);
    // More came than one check reads: the rest follows at once, in turns of the event loop.
    if (offset_ < status.st_size)
        QTimer::singleShot(0, this, &LogFollower::check);
    emit grown();
}

// Compares the file the name leads to now with the one being read, as tail -F does. While the
// name leads nowhere else readable, the file being read is read on: its writer may still write.
void LogFollower::checkName()
{
    struct stat named = {};
    const bool found = ::stat(name_.constData(), &named) == 0;
    const int error = errno;
    struct stat followed = {};
    if (found && ::fstat(descriptor_.get(), &followed) == 0 && named.st_dev == followed.st_dev &&
        named.st_ino == followed.st_ino) {
        saidOfName_.clear();
        return;
    }
    const std::string waiting = "; a new file of that name will be followed from its start";
    if (!found) {
        sayOfName((error == ENOENT ? std::string("is gone (deleted or moved away)")
                                   : "cannot be looked up: " + std::string(std::strerror(error))) +
                  waiting);
        return;
    }
    if (!S_ISREG(named.st_mode)) {
        sayOfName((S_ISDIR(named.st_mode) ? "is now a folder" : "is now no regular file") +
                  waiting);
        return;
    }
    LogForReading log = openLogForReading(name_);
    if (!log.error.empty()) {
        sayOfName("is now another file, which cannot be read: " + log.error + waiting);
        return;
    }
    // Replaced again between the two looks: the next check sees what it is.
    if (!S_ISREG(log.status.st_mode))
        return;
    descriptor_ = std::move(log.descriptor);
    restart();
    saidOfName_.clear();
    sayOfName("is now another file; it is followed from its start");
    // The old record is no longer shown, also while the new file holds nothing.
    emit grown();
}

void LogFollower::sayOfName(const std::string &what)
{
    if (what == saidOfName_)
        return;
    saidOfName_ = what;
    diagnostics_ << "portlampen: the log " << quotedFileName(name_.toStdString()) << ' ' << what
                 << '\n';
}

void LogFollower::restart()
{
    store_.clear();
    reader_ = LogReader();
    offset_ = 0;
    // The pieces are read from where the descriptor stands.
    ::lseek(descriptor_.get(), 0, SEEK_SET);
}

void LogFollower::reportSkipped(std::int64_t before)
{
    const std::int64_t skipped = reader_.skippedLines();
    if (skipped == before)
        return;
    diagnostics_ << skippedLinesLine(name_, skipped, reader_.firstSkippedLine());
}
