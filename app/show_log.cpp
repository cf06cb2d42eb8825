#include "app/show_log.h"

#include "app/application_start.h"
#include "app/termination_reaction.h"
#include "history_view/history_window.h"
#include "history_view/log_window.h"
#include "log/log_follower.h"
#include "process/termination_signals.h"
#include "record/change_store.h"
#include "window/window_placement.h"

int showLog(int argc, char *argv[], const QByteArray &name)
{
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
