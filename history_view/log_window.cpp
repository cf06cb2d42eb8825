#include "history_view/log_window.h"

#include "history_view/history_window.h"
#include "log/log_follower.h"
#include "log/stream_follower.h"
#include "record/change_store.h"

#include <QFile>
#include <QFileInfo>
#include <QScreen>

#include <iostream>
#include <sstream>

namespace {

// What the follower says goes to standard error, as with --show-log, and is kept, so that a
// refusal can be shown in a box.
class KeptDiagnostics : public std::stringbuf
{
protected:
    std::streamsize xsputn(const char *text, std::streamsize size) override
    {
        std::cerr.write(text, size);
        return std::stringbuf::xsputn(text, size);
    }
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof())
            std::cerr.put(traits_type::to_char_type(c));
        return std::stringbuf::overflow(c);
    }
};

// The record and its follower, owned by the window: made its child after its diagram, so
// they go after it.
class OpenedLog : public QObject
{
public:
    KeptDiagnostics said;
    std::ostream diagnostics{&said};
    ChangeStore store;
    LogFollower follower{store, diagnostics};
};

} // namespace

namespace LogWindow {

void showFollowing(HistoryWindow &window, LogFollower &follower, const QByteArray &name)
{
    window.setWindowTitle(QFileInfo(QFile::decodeName(name)).fileName() +
                          QStringLiteral(" – Verlauf"));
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
        refusal = QString::fromStdString(opened->said.str()).trimmed();
        delete opened;
        return nullptr;
    }
    LogFollower &follower = opened->follower;
    auto *window = new HistoryWindow(opened->store, [&follower] { return follower.end(); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    opened->setParent(window);
    const QRect available = opener.screen()->availableGeometry();
    const QSize frame = opener.frameGeometry().size() - opener.size();
    window->resize(window->size().boundedTo(available.size() - frame));
    window->move(opener.frameGeometry().topLeft());
    showFollowing(*window, follower, name);
    return window;
}

} // namespace LogWindow
