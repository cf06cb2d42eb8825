#include "app/show_log.h"

#include "app/application_start.h"
#include "app/termination_reaction.h"
#include "history_view/history_window.h"
#include "history_view/log_window.h"
#include "log/log_follower.h"
#include "log/stream_follower.h"
#include "process/termination_signals.h"
#include "record/change_store.h"
#include "window/window_placement.h"

#include <memory>

#include <unistd.h>

namespace {

// Whether a stream is a log shows only once its first line has come: the window opens then, and
// a stream that is none is refused as a file is, without a window.
int showStandardInput(int argc, char *argv[])
{
    const ApplicationStart start = startApplication(argc, argv);
    if (!start.application)
        return start.exitStatus;

    TerminationSignals terminationSignals;
    endOnSignal(terminationSignals);
    ChangeStore store;
    StreamFollower follower(store, STDIN_FILENO);
    std::unique_ptr<HistoryWindow> window;
    QObject::connect(&follower, &StreamFollower::refused, &follower,
                     [] { QCoreApplication::exit(2); });
    QObject::connect(&follower, &StreamFollower::started, &follower, [&] {
        window = std::make_unique<HistoryWindow>(store, [&follower] { return follower.end(); });
        keepOnScreenWhenShown(window.get());
        LogWindow::showFollowing(*window, follower);
    });
    follower.start();
    return start.application->exec();
}

} // namespace

int showLog(int argc, char *argv[], const QByteArray &name)
{
    if (name == StreamFollower::StandardInput)
        return showStandardInput(argc, argv);
    ChangeStore store;
    LogFollower follower(store);
    if (!follower.open(name))
        return 2;
    const ApplicationStart start = startApplication(argc, argv);
    if (!start.application)
        return start.exitStatus;

    TerminationSignals terminationSignals;
    endOnSignal(terminationSignals);
    HistoryWindow window(store, [&follower] { return follower.end(); });
    keepOnScreenWhenShown(&window);
    LogWindow::showFollowing(window, follower, name);
    return start.application->exec();
}
