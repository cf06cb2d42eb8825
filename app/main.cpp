#include "application_title.h"
#include "change_store.h"
#include "command_line.h"
#include "command_line_error.h"
#include "display_opening.h"
#include "history_inputs.h"
#include "history_window.h"
#include "input_log.h"
#include "input_source.h"
#include "log_file.h"
#include "log_inputs.h"
#include "log_line.h"
#include "main_window.h"
#include "parport_status.h"
#include "port_diagnosis.h"
#include "portlampen_application.h"
#include "qt_options.h"
#include "show_log.h"
#include "standard_streams.h"
#include "termination_signals.h"
#include "window_placement.h"

#include <QDateTime>
#include <QSessionManager>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A day at ten changes a second, with room to spare.
constexpr std::size_t LiveChanges = 1'000'000;

// One line per port on standard output; the status says whether any can be read.
int listPorts()
{
    const std::vector<ParportStatus> ports = surveyParports(realParportSystem());
    if (ports.empty())
        std::cerr << diagnosePort(std::nullopt).line;
    bool anyReadable = false;
    for (const ParportStatus &port : ports) {
        std::cout << listLine(port);
        anyReadable = anyReadable || port.readable();
    }
    return anyReadable ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool standardOutputOpen = keepStandardStreamsOpen();
    QCoreApplication::setApplicationVersion(QStringLiteral(PORTLAMPEN_VERSION));
    const CommandLine commandLine = parseCommandLine(argumentList(argc, argv));
    switch (commandLine.request) {
    case CommandLine::Request::ShowText:
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    case CommandLine::Request::Fail:
        return commandLineError(commandLine.text);
    case CommandLine::Request::ListPorts:
        if (const QStringList unknown =
                parseCommandLine(argumentsWithoutQtOptions(argc, argv)).unknown;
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

    if (displayMissing(argc, argv))
        return 1;

    holdMessagesWhileOpeningDisplay();
    PortlampenApplication app(argc, argv);
    displayOpened();
    // Qt has taken its own options out by now; what is left is a mistake.
    const QStringList unknown = parseCommandLine(QCoreApplication::arguments()).unknown;
    if (!unknown.isEmpty())
        return commandLineError(unknownArgumentsError(unknown));

    // The log opens before the port and the window.
    const bool logging = commandLine.logFile.has_value();
    if (logging) {
        if (*commandLine.logFile == QStringLiteral("-") && !standardOutputOpen) {
            std::cerr << "portlampen: cannot write the log to standard output: it is closed\n";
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
    // The window class, and so the taskbar entry, carries the title; the caption stays.
    QApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));

    TerminationSignals terminationSignals;
    TForm1 window(reader);
    source->attach(window);
    if (logging)
        logInputs(window, inputLog);
    // The session is ending: write the table as a close would, and keep running.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&app, &window](QSessionManager &session) {
                         if (!session.allowsInteraction()) {
                             window.saveTable();
                             return;
                         }
                         bool canClose = true;
                         window.FormCloseQuery(&app, canClose);
                         session.release();
                     });
    // Closing "Verlauf" alone leaves the program running.
    ChangeStore history(LiveChanges);
    std::unique_ptr<HistoryWindow> historyWindow;
    if (commandLine.history) {
        historyWindow = std::make_unique<HistoryWindow>(
            history, [&history] { return history.axisTime(QDateTime::currentMSecsSinceEpoch()); });
        historyWindow->setAttribute(Qt::WA_QuitOnClose, false);
        // The main window keeps the keyboard.
        historyWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        recordInputs(window, history, *historyWindow);
        // Beside the main window's frame, which is known once the window is on the screen.
        whenFirstOnScreen(&window, [&historyWindow, &window] {
            placeBeside(*historyWindow, window);
            historyWindow->show();
        });
    }
    window.show();
    terminationSignals.closeOnSignal(&window);
    app.exec();
    return 0;
}
