#include "no_window/run_without_window.h"

#include "log/skipped_lines_line.h"
#include "no_window/no_window_run.h"
#include "no_window/replay_without_window.h"
#include "no_window/service_status.h"
#include "no_window/standard_input_run.h"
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

// What both runs without a window record alike: the log, tried again after a failure, and the
// service's status from its lines.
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

    // False after a line on standard error.
    bool openLog(bool standardOutputOpen) { return recorder.openLog(logName, standardOutputOpen); }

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
    if (!record.openLog(standardOutputOpen))
        return 2;
    LampTable table;
    if (const TableReading reading = readTableWithoutWindow(table); !reading.read)
        std::cerr << "portlampen: " << reading.said << '\n';
    replayWithoutWindow(file.records, table, record.recorder);
    // A command still running, or waiting to, has its turn before the end.
    record.recorder.awaitCommand();
    return 0;
}

// Records until SIGTERM or SIGINT, or until the run ends on its own (the end of standard
// input); SIGHUP opens the log again and has the run read again what it reads.
template <typename Run> int recordUntilTheEnd(RecordWithoutWindow &record, Run &run)
{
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
    record.recorder.awaitCommand();
    return 0;
}

int recordStandardInput(const CommandLine &commandLine, bool standardOutputOpen)
{
    if (replayRefused(commandLine, std::cerr))
        return 2;
    RecordWithoutWindow record(commandLine);
    if (!record.openLog(standardOutputOpen))
        return 2;
    StandardInputRun run(record.recorder, std::cerr);
    QObject::connect(&run, &StandardInputRun::inputEnded, &run, &QCoreApplication::quit);
    return recordUntilTheEnd(record, run);
}

} // namespace

int runWithoutWindow(int &argc, char *argv[], const CommandLine &commandLine,
                     bool standardOutputOpen)
{
    // No platform plugin, no display: Qt's options of a window are no options here.
    QCoreApplication application(argc, argv);
    if (!commandLine.unknown.isEmpty())
        return commandLineError(unknownArgumentsError(commandLine.unknown));
    if (commandLine.replayFile)
        return *commandLine.replayFile == "-" ? recordStandardInput(commandLine, standardOutputOpen)
                                              : replayFile(commandLine, standardOutputOpen);

    RecordWithoutWindow record(commandLine);
    const std::unique_ptr<InputSource> source = chooseInputSource(commandLine, std::cerr);
    if (!source)
        return 2;
    if (!record.openLog(standardOutputOpen))
        return 2;
    NoWindowRun run(*source, record.recorder);
    return recordUntilTheEnd(record, run);
}
