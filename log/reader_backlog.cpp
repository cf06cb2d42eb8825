#include "log/reader_backlog.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <poll.h>

namespace {

std::int64_t linesIn(std::string_view bytes)
{
    return std::count(bytes.begin(), bytes.end(), '\n');
}

} // namespace

ReaderBacklog::ReaderBacklog(int descriptor, Write write, Events events)
    : descriptor_(descriptor), write_(write), events_(std::move(events)),
      writable_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write))
{
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, writable_.get(),
                     [this] { writeWaiting(); });
}

ReaderBacklog::~ReaderBacklog() = default;

void ReaderBacklog::add(std::string_view lines)
{
    if (failed_)
        return;
    if (dropping_ || waiting() + lines.size() > Bound) {
        if (!std::exchange(dropping_, true))
            events_.dropping();
        dropped_ += linesIn(lines);
        return;
    }
    const bool wasWaiting = waiting() > 0;
    bytes_ += lines;
    // Where bytes wait already, the reader had no room at the last try: the notifier says when
    // it has.
    if (!wasWaiting)
        writeWaiting();
}

void ReaderBacklog::writeWaiting()
{
    while (waiting() > 0) {
        const ssize_t written = write_(descriptor_, bytes_.data() + sent_, waiting());
        if (written > 0) {
            sent_ += std::size_t(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A write that takes nothing and reports nothing would be tried for ever.
        fail(written < 0 ? errno : 0);
        return;
    }
    if (waiting() == 0) {
        bytes_.clear();
        sent_ = 0;
    } else if (sent_ > bytes_.size() / 2) {
        bytes_.erase(0, sent_);
        sent_ = 0;
    }
    writable_->setEnabled(waiting() > 0);
    if (dropping_ && waiting() <= Bound / 2) {
        dropping_ = false;
        events_.takenAgain(std::exchange(dropped_, 0));
    }
}

std::int64_t ReaderBacklog::drain(std::optional<std::chrono::milliseconds> patience)
{
    writeWaiting();
    while (!failed_ && waiting() > 0) {
        pollfd room = {descriptor_, POLLOUT, 0};
        const int ready = ::poll(&room, 1, patience ? int(patience->count()) : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        writeWaiting();
    }
    // A line the reader got in part counts as not reached.
    const std::string_view rest = std::string_view(bytes_).substr(sent_);
    const std::int64_t lost = linesIn(rest) + std::exchange(dropped_, 0);
    bytes_.clear();
    sent_ = 0;
    dropping_ = false;
    writable_->setEnabled(false);
    return lost;
}

void ReaderBacklog::fail(int error)
{
    failed_ = true;
    writable_->setEnabled(false);
    bytes_.clear();
    sent_ = 0;
    events_.failed(error);
}
