#include "application_title.h"
#include "change_store.h"
#include "command_line.h"
#include "display_opening.h"
#include "history_inputs.h"
#include "history_window.h"
#include "input_log.h"
#include "log_file.h"
#include "log_follower.h"
#include "log_inputs.h"
#include "log_line.h"
#include "main_window.h"
#include "open_port.h"
#include "parport_status.h"
#include "port_choice.h"
#include "port_diagnosis.h"
#include "port_stall_report.h"
#include "port_tooltip.h"
#include "portlampen_application.h"
#include "qt_options.h"
#include "replay_source.h"
#include "standard_streams.h"
#include "termination_signals.h"

#include <QDateTime>
#include <QScreen>
#include <QSessionManager>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

// Without a display Qt aborts with a long hint; one line says it better. The toolkit's own
// -platform option and QT_QPA_PLATFORM still choose another platform.
bool displayAvailable(int argc, char *argv[])
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A day at ten changes a second, with room to spare.
constexpr std::size_t LiveChanges = 1'000'000;
// A log that changed this recently is being written: its view follows it.
constexpr std::int64_t RecentMsecs = 60'000;

int commandLineError(const QString &reason)
{
    std::fprintf(stderr, "portlampen: %s; portlampen --help lists the options\n",
                 qPrintable(reason));
    return 1;
}

QString unknownArgumentsError(const QStringList &unknown)
{
    return QStringLiteral("unknown option or argument: %1").arg(unknown.join(QLatin1Char(' ')));
}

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

// What --replay puts in place of the port; nothing, after one line on standard error, when
// it cannot be had.
std::unique_ptr<ReplaySource> openReplay(const CommandLine &commandLine)
{
    if (commandLine.port) {
        std::fputs("portlampen: --replay and --port exclude each other: the values come from a "
                   "log or from a port\n",
                   stderr);
        return nullptr;
    }
    return ReplaySource::open(*commandLine.replayFile, std::cerr);
}

bool displayMissing(int argc, char *argv[])
{
    if (displayAvailable(argc, argv))
        return false;
    std::fputs("portlampen: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "start it from a desktop session\n",
               stderr);
    return true;
}

// Right of the main window where the screen has room, else below it.
void placeBeside(QWidget &second, const QWidget &main)
{
    const QRect screen = main.screen()->availableGeometry();
    const QRect beside(main.frameGeometry().topRight() + QPoint(8, 0),
                       second.frameGeometry().size());
    if (screen.contains(beside))
        second.move(beside.topLeft());
    else // below the frame, with room for the second window's own title bar
        second.move(main.frameGeometry().bottomLeft() +
                    QPoint(0, 8 + main.geometry().top() - main.frameGeometry().top()));
}

// Only the "Verlauf" window over a log: no port, no notice, no table file.
int showLog(int argc, char *argv[], const QString &name)
{
    ChangeStore store;
    LogFollower follower(store);
    if (!follower.open(name))
        return 2;
    if (displayMissing(argc, argv))
        return 1;
    holdMessagesWhileOpeningDisplay();
    PortlampenApplication app(argc, argv);
    displayOpened();
    const QStringList unknown = parseCommandLine(QCoreApplication::arguments()).unknown;
    if (!unknown.isEmpty())
        return commandLineError(unknownArgumentsError(unknown));
    QApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));

    // Nothing to save: SIGTERM, SIGHUP and SIGINT end the program at once, with status 0.
    TerminationSignals terminationSignals;
    HistoryWindow window(store, [&store] { return store.end(); });
    QObject::connect(&follower, &LogFollower::grown, &window, &HistoryWindow::recordChanged);
    if (QDateTime::currentMSecsSinceEpoch() - store.clockTime(store.end()) > RecentMsecs)
        window.showAll();
    window.show();
    follower.startFollowing();
    return app.exec();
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

    // --replay stands in for the port, before the log is opened and the window built.
    std::unique_ptr<ReplaySource> replay;
    if (commandLine.replayFile) {
        replay = openReplay(commandLine);
        if (!replay)
            return 2;
    }

    const std::vector<ParportStatus> ports =
        replay ? std::vector<ParportStatus>() : surveyParports(realParportSystem());
    std::optional<ParportStatus> chosen = defaultParport(ports);
    if (commandLine.port) {
        chosen = findParport(ports, commandLine.port->toStdString(), realParportSystem());
        if (!chosen) {
            std::cerr << unknownPortLine(commandLine.port->toStdString(), ports);
            return 2;
        }
    }

    if (displayMissing(argc, argv))
        return 1;

    holdMessagesWhileOpeningDisplay();
    PortlampenApplication app(argc, argv);
    displayOpened();
    // Qt has taken its own options out by now; what is left is a mistake.
    const QStringList unknown = parseCommandLine(QCoreApplication::arguments()).unknown;
    if (!unknown.isEmpty())
        return commandLineError(unknownArgumentsError(unknown));

    // The log opens before the port and the window, and outlives them.
    LogFile logFile;
    InputLog inputLog(logFile);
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

    // Port access comes before the window and goes after it, without waiting for a read that
    // hangs: by then the window has saved the table and is gone. A replay reads no port.
    const std::unique_ptr<PortReaderThread> port = replay ? nullptr : openPort(chosen);
    PortReader &reader = replay ? replay->reader() : *port;
    const PortDiagnosis diagnosis = diagnosePort(chosen);
    std::cerr << (replay ? replay->startLine() : diagnosis.line) << std::flush;
    // The window class, and so the taskbar entry, carries the title; the caption stays.
    QApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));

    TerminationSignals terminationSignals;
    TForm1 window(reader);
    std::unique_ptr<PortStallReport> stallReport;
    if (replay) {
        replay->attach(window);
    } else {
        explainPortAccess(window, diagnosis);
        stallReport = std::make_unique<PortStallReport>(*port, chosen, window, std::cerr);
    }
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
    window.show();
    // The record of "Verlauf" lives as long as the main window; closing "Verlauf" alone
    // leaves the program running.
    ChangeStore history(LiveChanges);
    std::unique_ptr<HistoryWindow> historyWindow;
    if (commandLine.history) {
        historyWindow = std::make_unique<HistoryWindow>(
            history, [&history] { return history.axisTime(QDateTime::currentMSecsSinceEpoch()); });
        historyWindow->setAttribute(Qt::WA_QuitOnClose, false);
        // The main window keeps the keyboard.
        historyWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        recordInputs(window, history, *historyWindow);
        placeBeside(*historyWindow, window);
        historyWindow->show();
    }
    terminationSignals.closeOnSignal(&window);
    app.exec();
    return 0;
}
