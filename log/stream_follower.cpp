#include "log/stream_follower.h"

#include "log/followed_record.h"
#include "log/log_pieces.h"
#include "log/skipped_lines_line.h"
#include "record/change_store.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace {

// As much as one read takes; a stream that brings more is read on at the notifier's next word.
constexpr std::size_t PieceSize = 256 << 10;

} // namespace

StreamFollower::StreamFollower(ChangeStore &store, int descriptor, std::ostream &diagnostics)
    : store_(store), descriptor_(descriptor), diagnostics_(diagnostics)
{}

StreamFollower::~StreamFollower() = default;

void StreamFollower::start()
{
    piece_.resize(PieceSize);
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StreamFollower::readAvailable);
}

bool StreamFollower::readToEnd()
{
    records_.clear();
    const LogPiecesRead read = readLogPieces(descriptor_, reader_, records_, PieceSize,
                                             std::numeric_limits<int>::max(), [this] {
                                                 storeRecords();
                                                 records_.clear();
                                             });
    if (!read.error.empty()) {
        diagnostics_ << "portlampen: cannot read the log " << ShownName << ": " << read.error
                     << '\n';
        return false;
    }
    records_.clear();
    reader_.finish(records_);
    storeRecords();
    if (refusedAtEnd(read.bytes))
        return false;
    reportSkipped(0);
    return true;
}

RecordTime StreamFollower::end() const
{
    return followedEnd(store_);
}

bool StreamFollower::lastLineIsOld() const
{
    return ::lastLineIsOld(store_);
}

// One read per word of the notifier: it cannot wait, and the descriptor stays as it was (made
// non-blocking, it would be so for everyone sharing it, a terminal too).
void StreamFollower::readAvailable()
{
    const ssize_t count = ::read(descriptor_, piece_.data(), piece_.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    const std::int64_t skipped = reader_.skippedLines();
    records_.clear();
    const bool ending = count <= 0;
    if (count < 0) {
        diagnostics_ << "portlampen: cannot read the log " << ShownName << ": "
                     << std::strerror(errno) << '\n';
    }
    if (ending) {
        // A last line without its LF is as whole as it will get.
        notifier_->setEnabled(false);
        reader_.finish(records_);
    } else {
        bytes_ += count;
        reader_.read(std::string_view(piece_.data(), std::size_t(count)), records_);
    }
    storeRecords();
    if (reader_.header() == LogReader::Header::Foreign ||
        (ending && reader_.header() != LogReader::Header::Found)) {
        notifier_->setEnabled(false);
        refusedAtEnd(bytes_);
        emit refused();
        return;
    }
    if (reader_.header() != LogReader::Header::Found)
        return;
    reportSkipped(skipped);
    if (!started_) {
        started_ = true;
        emit started();
    } else {
        emit grown();
    }
    if (ending)
        emit ended();
}

void StreamFollower::storeRecords()
{
    storeLogRecords(store_, records_, reader_.columns());
}

bool StreamFollower::refusedAtEnd(std::int64_t bytes)
{
    if (reader_.header() == LogReader::Header::Found)
        return false;
    diagnostics_ << "portlampen: cannot show the log " << ShownName << ": "
                 << (bytes == 0 ? "it is empty, not a log of portlampen --log"
                                : "not a log of portlampen --log (another first line)")
                 << '\n';
    return true;
}

void StreamFollower::reportSkipped(std::int64_t before)
{
    const std::int64_t skipped = reader_.skippedLines();
    if (skipped != before)
        diagnostics_ << skippedLinesLine(ShownName, skipped, reader_.firstSkippedLine());
}
