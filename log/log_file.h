#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include <sys/types.h>

// The calls that hand the log's bytes to the system, as a table so tests can make them fail.
struct LogFileCalls
{
    ssize_t (*write)(int descriptor, const void *data, std::size_t size);
    int (*close)(int descriptor);
};

LogFileCalls systemLogFileCalls();

// The log's file, opened once and only ever appended to. Each line goes to the system in one
// write as soon as it is made: tail -f shows it at once, a crash loses at most that line, and
// lines never interleave with another writer's. A write that fails says so once on the
// diagnostics stream and ends the logging, taking back the part of the line that went into a
// regular file.
class LogFile
{
public:
    explicit LogFile(std::ostream &diagnostics = std::cerr,
                     LogFileCalls calls = systemLogFileCalls());
    // A close that fails is reported like a write that fails.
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
    // the file away: a new file gets the header. Standard output stays as it is. When it cannot
    // be opened, says why and the logging stops.
    bool reopen();

    // Without a window nobody may be there to restart the program: a regular file that fails to
    // take a line (a full disk) is tried again with every line after one line on the
    // diagnostics stream, and once it takes them again a second line says how many were lost.
    void keepTryingAfterFailure() { keepTrying_ = true; }

    // From a successful open until a write fails.
    bool isWriting() const { return descriptor_ >= 0; }

    void writeLine(std::string_view line);

private:
    void write(std::string_view bytes);
    void takeBack(std::size_t written);
    void fail(int error);
    void stop();

    std::ostream &diagnostics_;
    LogFileCalls calls_;
    QByteArray name_;
    std::string header_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    bool regularFile_ = false;
    // The file ended inside a line (a crash, a full disk): the next line starts a new one.
    bool lineEndMissing_ = false;
    bool keepTrying_ = false;
    // Lines lost since a write failed, while it is tried again.
    std::int64_t linesLost_ = 0;
};
