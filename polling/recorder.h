#pragma once

#include "log/input_log.h"
#include "log/log_columns.h"
#include "log/log_file.h"
#include "polling/record_entry.h"

#include <QByteArray>
#include <QObject>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class ChangeCommand;
class MqttModule;
class MqttPublishing;
struct CommandLine;
struct MqttOptions;

// The record of a run, with the window and without, and the one place its outputs plug into.
// Each reading goes to the log first, which decides its line (log/input_log.h) and appends it
// to the log's file at once, then with that line to every output connected to recorded(): the
// --on-change command, which is made here from the command line, the --mqtt publisher, which
// the run opens, and what a run adds of its own ("Verlauf"'s record, the service's status). The
// walk of one value is in README.md.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // The log's file and the command say what goes wrong on diagnostics. A record played again
    // without a window gives its columns: a log of --ack-interrupt keeps its interrupts.
    explicit Recorder(const CommandLine &commandLine, std::ostream &diagnostics = std::cerr,
                      LogColumns replayedColumns = LogColumns::Plain);
    ~Recorder() override;

    // Opens the log at name, "-" for standard output, before the source starts: false, after a
    // line on standard error, when it cannot be written, is the table file or the log that
    // --replay plays (log/open_log.h).
    bool openLog(const QByteArray &name, bool standardOutputOpen);
    // Without a window nobody may be there to restart the program: a full disk is tried again
    // (log/log_file.h).
    void keepLogTryingAfterFailure() { file_.keepTryingAfterFailure(); }
    // Opens the log again by its name, as logrotate wants; why it could not, empty when it did
    // (log/log_file.h).
    std::string reopenLog() { return file_.reopen(); }

    // Whether a reading goes anywhere: to a log that is written, or to an output. Where none
    // does, polling spares the work of making the record.
    bool takesReadings() const;

    // A run of polling begins: its first reading makes a line, whatever the last run's did.
    void pollingStarted();
    void record(const RecordEntry &entry);
    // For a record played through at once, which nothing waits on: the log's lines go to its
    // file many in one write, the rest at flush(), and a reader that does not keep up is waited
    // for; the outputs get each reading as ever.
    void gatherLines()
    {
        log_.gatherLines();
        file_.waitForReader();
    }
    void flush() { log_.flush(); }

    // Returns once the command has run for the last line, at once when it has nothing to do.
    void awaitCommand();

    // --mqtt's check at the start (mqtt/mqtt_publisher.h), before the log opens, so that a
    // refused start makes no file: false after a line on diagnostics. The publisher comes from
    // the module, which the run loads for --mqtt alone (polling/mqtt_module_loader.h).
    bool openMqtt(MqttModule &module, const MqttOptions &options);
    // Once nothing can refuse the start: the bench is online, and each line goes to the broker.
    void startMqtt();
    // After the last line: what waits goes out within the publisher's bound, and the bench is
    // offline.
    void stopMqtt();
    // The broker's part of "systemctl status"; empty without --mqtt.
    std::string mqttStatus() const;

signals:
    // A run of polling begins.
    void runStarted();
    // The reader of the log, behind a pipe or a FIFO, has gone: the log has stopped.
    void logReaderGone();
    // Each reading, once the log has taken it, in the order read, with its line in the log,
    // "time,value,pins…,lamps\n", whether or not a log is written. The line is empty where the
    // reading made none, as the same reading again does, and lasts for the call.
    void recorded(const RecordEntry &entry, std::string_view line);
    void mqttStatusChanged();

private:
    std::optional<QByteArray> replayed_;
    // With --ack-interrupt, or playing a log of it, the log's lines have the column of the
    // interrupts, and their times six decimals (a line played keeps its own).
    LogColumns columns_;
    std::ostream &diagnostics_;
    LogFile file_;
    InputLog log_{file_, columns_,
                  columns_ == LogColumns::AckInterrupts ? LogTimes::Microseconds
                                                        : LogTimes::Milliseconds};
    std::unique_ptr<ChangeCommand> onChange_;
    std::unique_ptr<MqttPublishing> mqtt_;
};
