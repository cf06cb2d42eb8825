#include "no_window/run_without_window.h"

#include "log/input_log.h"
#include "log/log_file.h"
#include "log/open_log.h"
#include "log/skipped_lines_line.h"
#include "no_window/no_window_run.h"
#include "no_window/replay_without_window.h"
#include "no_window/service_status.h"
#include "on_change/change_command.h"
#include "platform/file/quoted_file_name.h"
#include "platform/service/service_manager.h"
#include "process/command_line.h"
#include "process/command_line_error.h"
#include "process/termination_signals.h"
#include "replay/record_file.h"
#include "sources/choose_input_source.h"
#include "sources/input_source.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <csignal>
#include <iostream>
#include <memory>

namespace {

// Standard output unless --log names a file.
QByteArray logName(const CommandLine &commandLine)
{
    return commandLine.logFile.value_or(QByteArrayLiteral("-"));
}

// The log's lines also run the --on-change command and make the service's status.
struct LineFollowers
{
    std::unique_ptr<ChangeCommand> onChange;
    ServiceStatus status{tellServiceManagerStatus};

    LineFollowers(const CommandLine &commandLine, InputLog &log)
    {
        if (commandLine.onChange) {
            onChange = std::make_unique<ChangeCommand>(*commandLine.onChange, std::cerr);
            log.tellLines([this](std::string_view line) { onChange->lineLogged(line); });
        }
        log.tellLines([this](std::string_view line) { status.lineLogged(line); });
    }

    // A command still running, or waiting to, has its turn before the end.
    void awaitCommand()
    {
        if (!onChange || !onChange->busy())
            return;
        QEventLoop loop;
        QObject::connect(onChange.get(), &ChangeCommand::runEnded, &loop, [&] {
            if (!onChange->busy())
                loop.quit();
        });
        loop.exec();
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

    LogFile logFile;
    logFile.keepTryingAfterFailure();
    if (!openLog(logName(commandLine), logFile, standardOutputOpen))
        return 2;
    InputLog log(logFile);
    LineFollowers followers(commandLine, log);
    LampTable table;
    if (const TableReading reading = readTableWithoutWindow(table); !reading.read)
        std::cerr << "portlampen: " << reading.said << '\n';
    replayWithoutWindow(file.records, table, log);
    followers.awaitCommand();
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

    LogFile logFile;
    logFile.keepTryingAfterFailure();
    InputLog log(logFile);
    const std::unique_ptr<InputSource> source = chooseInputSource(commandLine, std::cerr);
    if (!source)
        return 2;
    if (!openLog(logName(commandLine), logFile, standardOutputOpen))
        return 2;
    LineFollowers followers(commandLine, log);

    TerminationSignals termination;
    PortReader &reader = source->start();
    std::cerr << source->startLine() << std::flush;
    NoWindowRun run(*source, reader, log);
    QObject::connect(&termination, &TerminationSignals::received, &application, [&](int signal) {
        if (signal != SIGHUP) {
            QCoreApplication::quit();
            return;
        }
        // logrotate has moved the log away, or the table was edited.
        std::string said = "portlampen: SIGHUP: ";
        if (logName(commandLine) != "-") {
            said += logFile.reopen() ? "opened the log " : "could not open the log ";
            said += quotedFileName(logName(commandLine).toStdString()) + " again; ";
        }
        // One write, so that the line reaches the journal or a reader whole.
        said += run.readTable().said + '\n';
        std::cerr << said << std::flush;
    });
    run.start();
    tellServiceManagerReady();
    application.exec();
    return 0;
}
