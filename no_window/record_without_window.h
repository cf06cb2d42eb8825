#pragma once

#include "no_window/service_status.h"
#include "polling/recorder.h"

#include <QByteArray>

#include <string>

class InputSource;
struct CommandLine;

// What both runs without a window record alike: the log, tried again after a failure, and the
// service's status from its lines.
class RecordWithoutWindow
{
public:
    explicit RecordWithoutWindow(const CommandLine &commandLine);

    // False after a line on standard error.
    bool openLog(bool standardOutputOpen);
    // logrotate has moved the log away: what came of opening it again, for the SIGHUP line.
    std::string reopenLog();

    Recorder &recorder() { return recorder_; }
    // The reader of the log behind a pipe or a FIFO has gone: what the run records reaches
    // nobody any more.
    bool logReaderGone() const { return logReaderGone_; }
    // 0, or 3 once the log's reader has gone.
    int exitStatus() const;

private:
    // Standard output unless --log names a file.
    QByteArray logName_;
    Recorder recorder_;
    ServiceStatus status_;
    bool logReaderGone_ = false;
};

// Records what source reads until SIGTERM or SIGINT, or until the log's reader has gone: SIGHUP
// opens the log again and reads werte.dat again, saying so in one line, and the end puts every
// reading since the last tick into the record. The log is open by now. Returns the exit status.
int recordUntilTheEnd(InputSource &source, RecordWithoutWindow &record);
