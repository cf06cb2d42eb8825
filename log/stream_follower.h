#pragma once

#include "log/log_reader.h"
#include "vocabulary/record_time.h"

#include <QObject>

#include <cstdint>
#include <iostream>
#include <string_view>
#include <vector>

class ChangeStore;
class QSocketNotifier;

// Reads a log that arrives on a stream, standard input fed by "ssh bench tail -F -n +1 …", into
// a change store as its bytes come: on the thread it lives on, without ever waiting there, each
// read following the notifier's word that bytes (or the end) are there. What was read stays
// when the stream ends. A stream is no file: there is no name to follow, nothing to read
// again, and whether it is a log shows only once its first line has come.
class StreamFollower : public QObject
{
    Q_OBJECT

public:
    // The name that stands for standard input, as with cat and tail.
    static constexpr const char *StandardInput = "-";
    // How the messages name the log there.
    static constexpr std::string_view ShownName = "on standard input";

    StreamFollower(ChangeStore &store, int descriptor, std::ostream &diagnostics = std::cerr);
    ~StreamFollower() override;

    // Reads as the bytes come: started() once the header has come, or refused() after a line on
    // the diagnostics stream where the stream is no log, as a file that is none is refused.
    void start();
    // Reads the whole stream, waiting for its end, for a run without a window (--export); false
    // after a line on the diagnostics stream where it is no log or cannot be read.
    bool readToEnd();

    RecordTime end() const;
    bool lastLineIsOld() const;

signals:
    void started();
    void refused();
    void grown();
    // The stream has ended; what was read stays.
    void ended();

private:
    void readAvailable();
    void storeRecords();
    // Says so where the header has not come by the stream's end, or another first line came.
    bool refusedAtEnd(std::int64_t bytes);
    void reportSkipped(std::int64_t before);

    ChangeStore &store_;
    int descriptor_;
    std::ostream &diagnostics_;
    QSocketNotifier *notifier_ = nullptr;
    LogReader reader_;
    std::vector<LogRecord> records_;
    std::vector<char> piece_;
    std::int64_t bytes_ = 0;
    bool started_ = false;
};
