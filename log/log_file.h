#pragma once

#include <QByteArray>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

class ReaderBacklog;

// The calls that hand the log's bytes to the system, as a table so tests can make them fail.
struct LogFileCalls
{
    ssize_t (*write)(int descriptor, const void *data, std::size_t size);
    int (*close)(int descriptor);
};

LogFileCalls systemLogFileCalls();

// The log's file, opened once and only ever appended to. Each line goes to the system in one
// write as soon as it is made: tail -f shows it at once, a crash loses at most that line, and
// lines never interleave with another writer's. A line never glues onto another: in a file
// found changed under it (cut back, or added to by another writer without a line end) the
// next line starts on a line of its own, as at the start. A reader behind a pipe, a FIFO, a
// socket or a terminal is never waited for: what it does not take at once waits for it
// (log/reader_backlog.h). A write that fails says so once on the diagnostics stream and ends
// the logging, taking back the part of the line that went into a regular file.
class LogFile
{
public:
    // How often a log that could not be opened again is tried, on its own.
    static constexpr std::chrono::seconds RetryInterval{1};
    // At the end, how long a reader that takes nothing more is given for the lines that wait.
    static constexpr std::chrono::seconds FinalPatience{1};

    explicit LogFile(std::ostream &diagnostics = std::cerr,
                     LogFileCalls calls = systemLogFileCalls());
    // finish()
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens name, "-" being standard output, creating the file if need be, and writes header
    // into it when it is new or empty, and again before a line whenever the file has been cut
    // back to empty meanwhile (logrotate's copytruncate, truncate -s 0). A FIFO must have a
    // reader already. When it cannot be opened, says why on the diagnostics stream and returns
    // false.
    bool open(const QByteArray &name, std::string_view header);

    // Opens the log again by the name it was opened by, as logrotate wants once it has moved
    // the file away: a new file gets the header, and a name that leads to the table file now is
    // refused as at the start. Standard output stays as it is. Returns why it could not be
    // opened, empty when it was. Then the logging stops, or where it keeps trying after a
    // failure, the name is tried again every RetryInterval on its own, the lines meanwhile are
    // counted as lost, and one line says when it opens.
    std::string reopen();

    // Without a window nobody may be there to restart the program: a regular file that fails to
    // take a line (a full disk) is tried again with every line after one line on the
    // diagnostics stream, and once it takes them again a second line says how many were lost;
    // a log that cannot be opened again is tried again on its own (reopen()).
    void keepTryingAfterFailure() { keepTrying_ = true; }
    // For a run that nothing waits on (a record played through at once): a reader that does not
    // keep up is waited for.
    void waitForReader() { waitForReader_ = true; }
    // Called once the reader of a pipe or FIFO has gone (EPIPE) and the logging has stopped.
    void whenReaderGone(std::function<void()> gone) { readerGone_ = std::move(gone); }

    // From a successful open until the logging stops; also while a log that could not be opened
    // again is tried again.
    bool isWriting() const { return descriptor_ >= 0 || reopening_; }

    void writeLine(std::string_view line);

    // The end: the lines that wait for a reader go while it takes them, the file is closed, and
    // one line says how many lines never reached it (a full disk, a log that could not be
    // opened again, a reader that did not keep up). Nothing is written after it.
    void finish();

private:
    void startWriting();
    std::string openAgain();
    void retry();
    void writeToFile(std::string_view bytes, std::int64_t lines);
    void takeBack(std::size_t written);
    void fail(int error, std::int64_t lines);
    void sayTakenAgain(std::string_view lostOrDropped);
    void readerFailed(int error);
    void closeDescriptor();
    void stop();

    std::ostream &diagnostics_;
    LogFileCalls calls_;
    QByteArray name_;
    std::string header_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    // Standard output's flags before it was made not to block, to put back at the end.
    std::optional<int> standardOutputFlags_;
    bool regularFile_ = false;
    // Where the file ends after the last write; another size means another program changed it.
    off_t expectedEnd_ = 0;
    // The file ended inside a line (a crash, a full disk): the next line starts a new one.
    bool lineEndMissing_ = false;
    std::unique_ptr<ReaderBacklog> backlog_;
    bool keepTrying_ = false;
    bool waitForReader_ = false;
    std::function<void()> readerGone_;
    // Could not be opened again, and is tried again.
    bool reopening_ = false;
    QTimer retry_;
    // A write failed, and was said; the next that works says how many lines were lost.
    bool failing_ = false;
    // Lines lost since a write or a reopen failed, while it is tried again.
    std::int64_t linesLost_ = 0;
};
