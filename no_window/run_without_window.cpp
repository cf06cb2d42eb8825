#include "no_window/run_without_window.h"

#include "log/skipped_lines_line.h"
#include "no_window/no_window_run.h"
#include "no_window/replay_without_window.h"
#include "no_window/service_status.h"
#include "platform/file/quoted_file_name.h"
#include "platform/service/service_manager.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "process/command_line_error.h"
#include "process/termination_signals.h"
#include "replay/record_file.h"
#include "sources/choose_input_source.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <memory>

namespace {

// What both runs without a window record alike: the log, tried again after a failure, the
// broker, and the service's status from its lines and the broker's state.
struct RecordWithoutWindow
{
    // Standard output unless --log names a file.
    QByteArray logName;
    Recorder recorder;
    ServiceStatus status{tellServiceManagerStatus};

    explicit RecordWithoutWindow(const CommandLine &commandLine)
        : logName(commandLine.logFile.value_or(QByteArrayLiteral("-"))), recorder(commandLine)
    {
        recorder.keepLogTryingAfterFailure();
        QObject::connect(&recorder, &Recorder::recorded, &recorder,
                         [this](const RecordEntry &, std::string_view line) {
                             if (!line.empty())
                                 status.lineLogged(line);
                         });
    }

    // The broker's check, then the log: false after a line on standard error. The bench goes
    // online once nothing can refuse the start.
    bool open(const CommandLine &commandLine, bool standardOutputOpen)
    {
        if (commandLine.mqtt && !openMqtt(*commandLine.mqtt))
            return false;
        if (!recorder.openLog(logName, standardOutputOpen))
            return false;
        recorder.startMqtt();
        return true;
    }

    bool openMqtt(const MqttOptions &options)
    {
        if (!recorder.openMqtt(options))
            return false;
        status.brokerChanged(recorder.mqttStatus());
        QObject::connect(&recorder, &Recorder::mqttStatusChanged, &recorder,
                         [this] { status.brokerChanged(recorder.mqttStatus()); });
        return true;
    }

    // logrotate has moved the log away: what came of opening it again, for the SIGHUP line.
    std::string reopenLog()
    {
        if (logName == "-")
            return {};
        return (recorder.reopenLog() ? "opened the log " : "could not open the log ") +
               quotedFileName(logName.toStdString()) + " again; ";
    }
};

int replayFile(const CommandLine &commandLine, bool standardOutputOpen)
{
    const QByteArray &name = *commandLine.replayFile;
    if (replayRefused(commandLine, std::cerr))
        return 2;
    const RecordFile file = readRecordFile(name);
    if (!file.error.empty()) {
        std::cerr << "portlampen: cannot replay " << quotedFileName(name.toStdString()) << ": "
                  << file.error << '\n';
        return 2;
    }
    if (file.skippedLines > 0)
        std::cerr << skippedLinesLine(name, file.skippedLines, file.firstSkippedLine);

    RecordWithoutWindow record(commandLine);
    if (!record.open(commandLine, standardOutputOpen))
        return 2;
    LampTable table;
    if (const TableReading reading = readTableWithoutWindow(table); !reading.read)
        std::cerr << "portlampen: " << reading.said << '\n';
    replayWithoutWindow(file.records, table, record.recorder);
    // A command still running, or waiting to, has its turn before the end.
    record.recorder.awaitCommand();
    record.recorder.stopMqtt();
    return 0;
}

} // namespace

int runWithoutWindow(int &argc, char *argv[], const CommandLine &commandLine,
                     bool standardOutputOpen)
{
    // No platform plugin, no display: Qt's options of a window are no options here.
    QCoreApplication application(argc, argv);
    if (!commandLine.unknown.isEmpty())
        return commandLineError(unknownArgumentsError(commandLine.unknown));
    if (commandLine.replayFile && *commandLine.replayFile != "-")
        return replayFile(commandLine, standardOutputOpen);

    RecordWithoutWindow record(commandLine);
    const std::unique_ptr<InputSource> source = chooseInputSource(commandLine, std::cerr);
    if (!source)
        return 2;
    if (!record.open(commandLine, standardOutputOpen))
        return 2;

    TerminationSignals termination;
    NoWindowRun run(*source, record.recorder);
    QObject::connect(&termination, &TerminationSignals::received, &application, [&](int signal) {
        if (signal != SIGHUP) {
            QCoreApplication::quit();
            return;
        }
        // logrotate has moved the log away, or the table was edited.
        std::string said = "portlampen: SIGHUP: " + record.reopenLog();
        // One write, so that the line reaches the journal or a reader whole.
        said += run.readTable().said + '\n';
        std::cerr << said << std::flush;
    });
    run.start();
    tellServiceManagerReady();
    application.exec();
    record.recorder.stopMqtt();
    return 0;
}
