#include "history_view/log_window.h"

#include "history_view/file_labels.h"
#include "history_view/history_window.h"
#include "history_view/log_refusal_text.h"
#include "log/log_follower.h"
#include "log/stream_follower.h"
#include "record/change_store.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

// A cascade's step where the window system shows no title bar to step by.
constexpr int CascadeStep = 24;

// The windows of logs open now, each with its log's absolute path: their titles tell apart
// logs of one name in different folders.
std::vector<std::pair<HistoryWindow *, QString>> &shownLogs()
{
    static std::vector<std::pair<HistoryWindow *, QString>> shown;
    return shown;
}

void retitle()
{
    QStringList paths;
    for (const auto &[window, path] : shownLogs())
        paths << path;
    const QStringList labels = fileLabels(paths);
    for (std::size_t i = 0; i < shownLogs().size(); ++i) {
        shownLogs()[i].first->setWindowTitle(labels[qsizetype(i)] + QStringLiteral(" – Verlauf"));
    }
}

// Each window opened one step right of and below its opener, or further where another window
// of "Verlauf" stands there already: its frame, made smaller to stay on the screen, and back at
// the screen's corner where less than half of it would be left.
QRect cascaded(const QWidget &opener, QSize frameSize)
{
    const QRect available = opener.screen()->availableGeometry();
    const int step = std::max(opener.geometry().top() - opener.frameGeometry().top(), CascadeStep);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QPoint at = opener.frameGeometry().topLeft();
    for (qsizetype tries = 0; tries <= windows.size(); ++tries) {
        at += QPoint(step, step);
        if (!available.contains(QRect(at, frameSize / 2)))
            at = available.topLeft();
        if (std::none_of(windows.begin(), windows.end(), [at](const QWidget *window) {
                return qobject_cast<const HistoryWindow *>(window) && window->isVisible() &&
                       window->pos() == at;
            }))
            break;
    }
    return QRect(at, frameSize) & available;
}

// The record and its follower, owned by the window: made its child after its diagram, so
// they go after it.
class OpenedLog : public QObject
{
public:
    ChangeStore store;
    // What it says goes to standard error, as with --show-log.
    LogFollower follower{store};
};

} // namespace

namespace LogWindow {

void showFollowing(HistoryWindow &window, LogFollower &follower, const QByteArray &name)
{
    shownLogs().emplace_back(&window, QFileInfo(QFile::decodeName(name)).absoluteFilePath());
    QObject::connect(&window, &QObject::destroyed, [shown = &window] {
        std::erase_if(shownLogs(), [shown](const auto &log) { return log.first == shown; });
        retitle();
    });
    retitle();
    QObject::connect(&follower, &LogFollower::grown, &window, &HistoryWindow::recordChanged);
    // Not being written now: the whole record, which still follows when lines come.
    if (follower.lastLineIsOld())
        window.showAll();
    window.show();
    follower.startFollowing();
}

void showFollowing(HistoryWindow &window, StreamFollower &follower)
{
    window.setWindowTitle(QStringLiteral("Standardeingabe – Verlauf"));
    QObject::connect(&follower, &StreamFollower::grown, &window, &HistoryWindow::recordChanged);
    QObject::connect(&follower, &StreamFollower::ended, &window, [&window] {
        window.recordChanged();
        window.setRecordNote(
            QStringLiteral("Die Standardeingabe ist zu Ende; was von ihr kam, bleibt gezeigt."));
    });
    if (follower.lastLineIsOld())
        window.showAll();
    window.show();
}

HistoryWindow *open(const QByteArray &name, const QWidget &opener, QString &refusal)
{
    auto *opened = new OpenedLog;
    if (!opened->follower.open(name)) {
        refusal = logRefusalText(QFile::decodeName(name), *opened->follower.refusal());
        delete opened;
        return nullptr;
    }
    LogFollower &follower = opened->follower;
    auto *window = new HistoryWindow(opened->store, [&follower] { return follower.end(); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    opened->setParent(window);
    // About the frame its opener has.
    const QSize frame = opener.frameGeometry().size() - opener.size();
    const QRect placed = cascaded(opener, window->size() + frame);
    window->resize(placed.size() - frame);
    window->move(placed.topLeft());
    showFollowing(*window, follower, name);
    return window;
}

} // namespace LogWindow
