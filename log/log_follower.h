#pragma once

#include "log/log_reader.h"
#include "platform/file/file_descriptor.h"
#include "vocabulary/record_time.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

class ChangeStore;

// Reads a log that --log wrote into a change store, then what is appended to it, checking the
// file's size four times a second and reading in bounded pieces, so that the window's thread
// never waits on the file. Like tail -F it follows the name: when the name comes to lead to
// another file, or to none, that is said in one line, and a new file under it is read from its
// start.
class LogFollower : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultCheckInterval{250};

    LogFollower(ChangeStore &store, std::ostream &diagnostics = std::cerr,
                std::chrono::milliseconds checkInterval = DefaultCheckInterval);

    // Reads the whole file as it stands. When it cannot be read or is no log, says why in one
    // line on the diagnostics stream and returns false; lines it skipped get one line too.
    bool open(const QByteArray &name);
    void startFollowing();
    // The newest instant on the axis: the end of the last line's tick, or now while the log
    // holds none, so that an empty record shows the present.
    RecordTime end() const;
    // Whether the log's last line is over a minute old, so that it is not being written now.
    bool lastLineIsOld() const;

    // Why open() refused the file, for a window to say in its own words; error is the
    // system's number where it gave one.
    struct Refusal
    {
        enum class Why
        {
            CannotOpen,
            NotARegularFile,
            CannotRead,
            Empty,
            NotALog
        } why;
        int error = 0;
    };
    const std::optional<Refusal> &refusal() const { return refusal_; }

signals:
    void grown();

private:
    enum class Reading
    {
        Some,
        All
    };
    // Reads on from where the last read stopped; false when the file is no longer a log.
    bool readOn(Reading reading);
    void storeRecords();
    void check();
    void checkName();
    void sayOfName(const std::string &what);
    void restart();
    void reportSkipped(std::int64_t before);

    ChangeStore &store_;
    std::ostream &diagnostics_;
    QByteArray name_;
    FileDescriptor descriptor_;
    std::int64_t offset_ = 0;
    LogReader reader_;
    std::vector<LogRecord> records_;
    QTimer timer_;
    // What was last said about the name leading elsewhere, so that it is said once.
    std::string saidOfName_;
    std::optional<Refusal> refusal_;
};
