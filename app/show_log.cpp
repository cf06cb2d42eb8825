#include "app/show_log.h"

#include "app/application_start.h"
#include "app/termination_reaction.h"
#include "history/change_store.h"
#include "history/log_follower.h"
#include "history/view/history_window.h"
#include "process/termination_signals.h"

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
    QObject::connect(&follower, &LogFollower::grown, &window, &HistoryWindow::recordChanged);
    // Not being written now: the whole record, which still follows when lines come.
    if (follower.lastLineIsOld())
        window.showAll();
    window.show();
    follower.startFollowing();
    return start.application->exec();
}
