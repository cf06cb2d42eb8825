#pragma once

#include "log/log_columns.h"
#include "no_window/service_status.h"
#include "platform/service/service_manager.h"
#include "polling/recorder.h"
#include "process/termination_signals.h"

#include <QByteArray>
#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <string>

struct CommandLine;
struct MqttOptions;

// What the runs without a window record alike: the log, tried again after a failure, the
// broker, and the service's status from its lines and the broker's state.
class RecordWithoutWindow
{
public:
    // replayedColumns: those of the log a re-evaluation plays (polling/recorder.h).
    explicit RecordWithoutWindow(const CommandLine &commandLine,
                                 LogColumns replayedColumns = LogColumns::Plain);

    // The broker's check, then the log: false after a line on standard error. The bench goes
    // online once nothing can refuse the start.
    bool open(const CommandLine &commandLine, bool standardOutputOpen);
    // logrotate has moved the log away: what came of opening it again, for the SIGHUP line.
    std::string reopenLog();

    Recorder &recorder() { return recorder_; }
    // The reader of the log behind a pipe or a FIFO has gone: what the run records reaches
    // nobody any more.
    bool logReaderGone() const { return logReaderGone_; }
    // 0, or 3 once the log's reader has gone.
    int exitStatus() const;

private:
    bool openMqtt(const MqttOptions &options);

    // Standard output unless --log names a file.
    QByteArray logName_;
    Recorder recorder_;
    ServiceStatus status_;
    bool logReaderGone_ = false;
};

// Records what run reads (its start(), stop() and readAgain()) until SIGTERM or SIGINT, until
// the run ends on its own (the end of standard input) or until the log's reader has gone:
// SIGHUP opens the log again and has the run read again what it reads, saying so in one line,
// and the stop puts every reading up to it into the record. The log is open by now. Returns
// the exit status.
template <typename Run> int recordUntilTheEnd(RecordWithoutWindow &record, Run &run)
{
    if (record.logReaderGone())
        return record.exitStatus();
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &termination, [&](int signal) {
        if (signal != SIGHUP) {
            QCoreApplication::quit();
            return;
        }
        // logrotate has moved the log away, or the table was edited.
        std::string said = "portlampen: SIGHUP: " + record.reopenLog();
        // One write, so that the line reaches the journal or a reader whole.
        said += run.readAgain() + '\n';
        std::cerr << said << std::flush;
    });
    run.start();
    tellServiceManagerReady();
    QCoreApplication::exec();
    // A clean stop lets the command for the last line run, within its time limit; another
    // SIGTERM meanwhile ends the wait.
    run.stop();
    record.recorder().awaitCommand();
    record.recorder().stopMqtt();
    return record.exitStatus();
}
