#include "app/show_log.h"

#include "history/change_store.h"
#include "history/log_follower.h"
#include "history/view/history_window.h"
#include "history/view/log_window.h"
#include "process/application_title.h"
#include "process/command_line.h"
#include "process/command_line_error.h"
#include "process/display_opening.h"
#include "process/portlampen_application.h"
#include "process/termination_signals.h"
#include "window/window_placement.h"

#include <QStringList>

int showLog(int argc, char *argv[], const QByteArray &name)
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
    // Qt has taken its own options out of argv by now; what is left is a mistake.
    const QStringList unknown = parseCommandLine(commandLineArguments(argc, argv)).unknown;
    if (!unknown.isEmpty())
        return commandLineError(unknownArgumentsError(unknown));
    QApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));

    // Nothing to save: SIGTERM, SIGHUP and SIGINT end the program at once, with status 0.
    TerminationSignals terminationSignals;
    HistoryWindow window(store, [&follower] { return follower.end(); });
    keepOnScreenWhenShown(&window);
    LogWindow::showFollowing(window, follower, name);
    return app.exec();
}
