#include "app/application_start.h"
#include "app/list_ports.h"
#include "app/open_input_source.h"
#include "app/show_log.h"
#include "app/window_run.h"
#include "log/input_log.h"
#include "log/log_file.h"
#include "log/log_line.h"
#include "platform/file/quoted_file_name.h"
#include "process/command_line.h"
#include "process/command_line_error.h"
#include "process/qt_options.h"
#include "process/standard_streams.h"
#include "table/table_file_clash.h"

#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// For the answers without a window: what is left once Qt's options are out is a mistake, as
// it is with the window. Only Qt knows its options, so it is asked only when there is more.
QStringList unknownBesideQtOptions(const CommandLine &commandLine, int argc, char *argv[])
{
    if (commandLine.unknown.isEmpty())
        return {};
    return parseCommandLine(argumentsWithoutQtOptions(argc, argv)).unknown;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool standardOutputOpen = keepStandardStreamsOpen();
    QCoreApplication::setApplicationVersion(QStringLiteral(PORTLAMPEN_VERSION));
    const CommandLine commandLine = parseCommandLine(commandLineArguments(argc, argv));
    switch (commandLine.request) {
    case CommandLine::Request::Fail:
        return commandLineError(commandLine.text);
    case CommandLine::Request::ShowText:
        if (const QStringList unknown = unknownBesideQtOptions(commandLine, argc, argv);
            !unknown.isEmpty())
            return commandLineError(unknownArgumentsError(unknown));
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    case CommandLine::Request::ListPorts:
        if (const QStringList unknown = unknownBesideQtOptions(commandLine, argc, argv);
            !unknown.isEmpty())
            return commandLineError(unknownArgumentsError(unknown));
        return listPorts();
    case CommandLine::Request::StartWindow:
        break;
    }
    if (commandLine.showLog)
        return showLog(argc, argv, *commandLine.showLog);

    // The log outlives the port and the window.
    LogFile logFile;
    InputLog inputLog(logFile);
    // The port or what --replay puts in its place, before the log is opened and the window built.
    const std::unique_ptr<InputSource> source = openInputSource(commandLine, std::cerr);
    if (!source)
        return 2;

    const ApplicationStart start = startApplication(argc, argv);
    if (!start.application)
        return start.exitStatus;

    // The log opens before the port and the window.
    const bool logging = commandLine.logFile.has_value();
    if (logging) {
        if (*commandLine.logFile == "-" && !standardOutputOpen) {
            std::cerr << "portlampen: cannot write the log to standard output: it is closed\n";
            return 2;
        }
        if (logIsTableFile(*commandLine.logFile)) {
            std::cerr << (*commandLine.logFile == "-"
                              ? std::string("portlampen: cannot write the log to standard output")
                              : "portlampen: cannot open the log file " +
                                    quotedFileName(commandLine.logFile->toStdString()))
                      << ": " << TableFileClash << '\n';
            return 2;
        }
        // A reader of the log that goes away (--log - | head) ends the log, not the program.
        std::signal(SIGPIPE, SIG_IGN);
        if (!logFile.open(*commandLine.logFile, logHeader()))
            return 2;
    }

    // The source outlives the window: a port goes after the window has saved the table.
    PortReader &reader = source->start();
    std::cerr << source->startLine() << std::flush;

    WindowRun run(*source, reader,
                  {.log = logging ? &inputLog : nullptr, .history = commandLine.history});
    run.show();
    start.application->exec();
    return run.exitStatus();
}
