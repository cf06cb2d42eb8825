#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

class QSocketNotifier;

// The log's lines on their way to a reader behind a pipe, a FIFO, a socket or a terminal, which
// may pause for a while (a pager, a busy journal, ssh): each is written at once, as far as the
// reader takes it, and the rest waits here in order, written whenever the reader has room
// again (a QSocketNotifier), so that the program never waits for the reader. Up to Bound bytes
// wait; lines beyond it are dropped and counted, until the reader has taken half of what waits.
class ReaderBacklog
{
public:
    // A minute of changes at --sample 1, the fastest: 1000 lines a second of at most 50 bytes
    // is 3 MB.
    static constexpr std::size_t Bound = 4 * 1024 * 1024;

    using Write = ssize_t (*)(int descriptor, const void *data, std::size_t size);
    struct Events
    {
        // The first line that found no room.
        std::function<void()> dropping;
        // The reader has room again after lines were dropped: how many were.
        std::function<void(std::int64_t dropped)> takenAgain;
        // Writing failed (EPIPE: the reader has gone): nothing more is written.
        std::function<void(int error)> failed;
    };

    // descriptor never blocks; it stays open.
    ReaderBacklog(int descriptor, Write write, Events events);
    ~ReaderBacklog();
    ReaderBacklog(const ReaderBacklog &) = delete;
    ReaderBacklog &operator=(const ReaderBacklog &) = delete;

    // Whole lines.
    void add(std::string_view lines);
    // Waits while the reader takes what waits, until it has taken all or has taken nothing for
    // patience (none: for as long as it lives). Returns how many lines never reached it, the
    // dropped ones not yet told included.
    std::int64_t drain(std::optional<std::chrono::milliseconds> patience);

private:
    std::size_t waiting() const { return bytes_.size() - sent_; }
    void writeWaiting();
    void fail(int error);

    int descriptor_;
    Write write_;
    Events events_;
    // What waits from sent_ on; the part before it was written.
    std::string bytes_;
    std::size_t sent_ = 0;
    bool dropping_ = false;
    std::int64_t dropped_ = 0;
    bool failed_ = false;
    std::unique_ptr<QSocketNotifier> writable_;
};
