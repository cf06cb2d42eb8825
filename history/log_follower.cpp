#include "log_follower.h"

#include "change_store.h"
#include "log_line.h"
#include "open_log_for_reading.h"
#include "skipped_lines_line.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough that the bytes and their records stay in the processor's cache between reading
// and storing them; a check of a growing file reads at most PiecesPerCheck of them.
constexpr std::size_t PieceSize = 256 << 10;
constexpr int PiecesPerCheck = 16;
// A last line without its LF in a file untouched for this long was torn off, not being written.
constexpr std::int64_t TornAfterMsecs = 2000;

std::int64_t modified(const struct stat &status)
{
    return std::int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

std::int64_t nowMsecs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

LogFollower::LogFollower(ChangeStore &store, std::ostream &diagnostics,
                         std::chrono::milliseconds checkInterval)
    : store_(store), diagnostics_(diagnostics)
{
    timer_.setInterval(checkInterval);
    connect(&timer_, &QTimer::timeout, this, &LogFollower::check);
}

bool LogFollower::open(const QString &name)
{
    name_ = name;
    const auto fail = [this](const char *reason) {
        diagnostics_ << "portlampen: cannot show the log \"" << name_.toStdString()
                     << "\": " << reason << '\n';
        return false;
    };
    LogForReading log = openLogForReading(name);
    if (!log.error.empty())
        return fail(log.error.c_str());
    if (!S_ISREG(log.status.st_mode))
        return fail("not a regular file");
    descriptor_ = std::move(log.descriptor);
    // Lines with a reading are no shorter than this; those without are few.
    store_.reserve(std::size_t(log.status.st_size) / ShortestLogLine + 1);
    if (!readOn(Reading::All))
        return false;
    if (reader_.header() != LogReader::Header::Found)
        return fail(log.status.st_size == 0 ? "the file is empty, not a log of portlampen --log"
                                            : "not a log of portlampen --log (another first line)");
    if (nowMsecs() - modified(log.status) > TornAfterMsecs)
        reader_.finish();
    reportSkipped(0);
    return true;
}

void LogFollower::startFollowing()
{
    timer_.start();
}

bool LogFollower::readOn(Reading reading)
{
    std::vector<char> buffer(PieceSize);
    for (int piece = 1;; ++piece) {
        const ssize_t count = ::pread(descriptor_.get(), buffer.data(), buffer.size(), offset_);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            diagnostics_ << "portlampen: cannot read the log \"" << name_.toStdString()
                         << "\": " << std::strerror(errno) << '\n';
            return false;
        }
        if (count == 0)
            return true;
        offset_ += count;
        records_.clear();
        reader_.read(std::string_view(buffer.data(), std::size_t(count)), records_);
        for (const LogRecord &record : records_) {
            store_.record(record.msecsSinceEpoch,
                          record.value ? ChangeStore::state(*record.value, record.lit)
                                       : ChangeStore::noReading(record.lit));
        }
        if (reader_.header() == LogReader::Header::Foreign)
            return true;
        if (reading == Reading::Some && piece == PiecesPerCheck)
            return true;
    }
}

void LogFollower::check()
{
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
        diagnostics_ << "portlampen: the log \"" << name_.toStdString()
                     << "\" is no longer a log of portlampen --log; it is no longer followed\n";
        timer_.stop();
        return;
    }
    reportSkipped(skipped);
    // More came than one check reads: the rest follows at once, in turns of the event loop.
    if (offset_ < status.st_size)
        QTimer::singleShot(0, this, &LogFollower::check);
    emit grown();
}

void LogFollower::restart()
{
    store_.clear();
    reader_ = LogReader();
    offset_ = 0;
}

void LogFollower::reportSkipped(std::int64_t before)
{
    const std::int64_t skipped = reader_.skippedLines();
    if (skipped == before)
        return;
    diagnostics_ << skippedLinesLine(name_, skipped, reader_.firstSkippedLine());
}
