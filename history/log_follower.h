#pragma once

#include "file_descriptor.h"
#include "log_reader.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <vector>

class ChangeStore;

// Reads a log that --log wrote into a change store, then what is appended to it, checking the
// file's size four times a second and reading in bounded pieces, so that the window's thread
// never waits on the file.
class LogFollower : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultCheckInterval{250};

    LogFollower(ChangeStore &store, std::ostream &diagnostics = std::cerr,
                std::chrono::milliseconds checkInterval = DefaultCheckInterval);

    // Reads the whole file as it stands. When it cannot be read or is no log, says why in one
    // line on the diagnostics stream and returns false; lines it skipped get one line too.
    bool open(const QString &name);
    void startFollowing();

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
    void check();
    void restart();
    void reportSkipped(std::int64_t before);

    ChangeStore &store_;
    std::ostream &diagnostics_;
    QString name_;
    FileDescriptor descriptor_;
    std::int64_t offset_ = 0;
    LogReader reader_;
    std::vector<LogRecord> records_;
    QTimer timer_;
};
