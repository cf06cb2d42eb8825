/*
 * Tests how log files get into "Verlauf" windows of their own: by the file dialog, by a drop, by a
 * direct call and from the list of recent logs, and how a stream is followed through a pipe. Most
 * tests write small logs into a temporary folder, open them from a Shown window and then look for
 * the new windows by title among the application's top-level widgets. The recent list in the
 * settings and the open windows would carry over from one test to the next, so the settings are
 * cleared before each test and the opened windows closed after it. Windows and boxes appear
 * through the event loop, which is why many checks poll with the QTRY macros.
 */
#include "history_view/diagram_view.h"
#include "history_view/history_window.h"
#include "history_view/log_window.h"
#include "history_view/view_range.h"
#include "log/log_line.h"
#include "log/stream_follower.h"
#include "record/change_store.h"
#include "tests/support/axis_msecs.h"
#include "tests/support/file_contents.h"
#include "tests/support/pipe.h"
#include "tests/support/record_times.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

#include <unistd.h>

namespace {

// The "Verlauf" windows on screen with this title.
QList<HistoryWindow *> windowsTitled(const QString &title)
{
    // Hidden windows are left out, so one that was closed but not yet deleted does not count.
    QList<HistoryWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<HistoryWindow *>(widget);
        if (window && window->isVisible() && window->windowTitle() == title)
            found << window;
    }
    return found;
}

void closeAllOpened()
{
    // Matches titles with a name before the dash, such as "log1.csv – Verlauf". The window of
    // Shown is titled "Verlauf" alone and stays open, so a test can go on using it after this
    // call.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle().endsWith(QStringLiteral(" – Verlauf")))
            widget->close();
    }
}

struct Shown
{
    // Starts empty, and stands before the window so that it is destroyed after it.
    ChangeStore store;
    HistoryWindow window{store, [] { return nowToTheMillisecond(); }};

    Shown()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("Verlauf was not shown");
        window.activateWindow();
        window.setFocus();
    }
};

// Datei › Zuletzt geöffnet, filled as when it is about to show.
QMenu *recentMenu(HistoryWindow &window)
{
    for (QMenu *menu : window.findChildren<QMenu *>()) {
        if (menu->title() == QStringLiteral("&Zuletzt geöffnet")) {
            // The signal is sent by hand, so the entries are brought up to date without the menu
            // popping up. Take the actions from the menu after this call, as those from before it
            // may have been replaced.
            emit menu->aboutToShow();
            return menu;
        }
    }
    return nullptr;
}

QStringList recentNames(HistoryWindow &window)
{
    // Goes through recentMenu each time, so the names are those of this moment and not of an
    // earlier filling.
    QStringList names;
    for (QAction *action : recentMenu(window)->actions())
        names << action->text();
    return names;
}

// What is said on standard error while it lives.
class StandardError
{
public:
    // Works on the file descriptor and not on the stream object, so it catches std::cerr as well
    // as anything else that writes to standard error.
    StandardError()
    {
        file_.open();
        // The real standard error has to be duplicated before dup2 puts the file in its place;
        // otherwise there would be nothing to go back to.
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardError() { restore(); }
    // Ends the capture before reading: what is written afterwards goes to the real standard error
    // again.
    QString said()
    {
        restore();
        // The writes moved the offset that the duplicated descriptors share, so reading has to go
        // back to the start.
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    void restore()
    {
        // Flushed while the descriptor still points at the file, so buffered text lands there and
        // not on the real standard error.
        std::cerr.flush();
        if (saved_ < 0)
            return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        // Marks the work as done: after said() the destructor calls restore again, which then
        // returns early and does not close the descriptor twice.
        saved_ = -1;
    }
    QTemporaryFile file_;
    // The duplicate of the real standard error while capturing, or -1 when there is nothing to put
    // back.
    int saved_ = -1;
};

// Writes a log of a header and two lines, at 08:15:00 and 08:15:01, and returns its full path. The
// name may contain folders, as in "a/x.csv"; the caller has to make them first.
QString writtenLog(const QTemporaryDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    const QDateTime then(QDate(2026, 12, 14), QTime(8, 15));
    writeFile(path, QByteArray::fromStdString(logHeader() + logLine(then, 64, LampSet(1)) +
                                              logLine(then.addSecs(1), 0, LampSet())));
    return path;
}

} // namespace

class TestLogWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensByTheDialog();
    void opensADroppedFile();
    void refusesInGerman_data();
    void refusesInGerman();
    void keepsTheLastFive();
    void tellsApartOneNameInTwoFolders();
    void forgetsALogThatNoLongerOpens();
    void cascadesTheWindowsItOpens();
    void followsStandardInputUntilItEnds();
};

void TestLogWindow::initTestCase()
{
    // Has to come before the first QSettings: on Linux, QSettings takes its folder from
    // QStandardPaths, so test mode keeps clear() away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("portlampen"), QStringLiteral("portlampen")).clear();
}

void TestLogWindow::init()
{
    // Without this, logs opened by an earlier test would still be listed and upset the exact
    // comparisons of recentNames.
    QSettings(QStringLiteral("portlampen"), QStringLiteral("portlampen")).clear();
}

void TestLogWindow::cleanup()
{
    // QtTest calls cleanup after a failed test too, so windows left open by it cannot be counted
    // in the next one.
    closeAllOpened();
}

void TestLogWindow::opensByTheDialog()
{
    QTemporaryDir folder;
    const QString log = writtenLog(folder, QStringLiteral("inputs.csv"));
    Shown shown;
    QTest::keyClick(&shown.window, Qt::Key_O, Qt::ControlModifier);
    QFileDialog *dialog = nullptr;
    // The assignment is inside the polled condition, so the dialog is looked up again until it is
    // there and visible.
    QTRY_VERIFY((dialog = shown.window.findChild<QFileDialog *>()) && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), "Öffnen");
    QVERIFY(dialog->nameFilters().contains("Protokoll (*.csv)"));
    dialog->selectFile(log);
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_COMPARE(windowsTitled(QStringLiteral("inputs.csv – Verlauf")).size(), 1);
    HistoryWindow *opened = windowsTitled(QStringLiteral("inputs.csv – Verlauf")).constFirst();
    // The whole of an old log, as --show-log shows it: its two lines and the last one's tick.
    QCOMPARE(msecsOf(opened->view().start()),
             double(QDateTime(QDate(2026, 12, 14), QTime(8, 15)).toMSecsSinceEpoch()));
    // 1000 ms from the first line to the second, and 100 ms for the tick of the last.
    QCOMPARE(msecsOf(opened->view().span()), 1100.0);
    // The window that opened it stays as it was.
    QCOMPARE(shown.window.windowTitle(), "Verlauf");
}

void TestLogWindow::opensADroppedFile()
{
    QTemporaryDir folder;
    const QString log = writtenLog(folder, QStringLiteral("fallen.csv"));
    Shown shown;
    // The events keep only a pointer to the data, so it has to live until both have been sent.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(log)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shown.window, &enter);
    // sendEvent would deliver the drop whether or not the drag was accepted, so the acceptance
    // that a real drag depends on is checked by itself.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shown.window, &drop);
    QTRY_COMPARE(windowsTitled(QStringLiteral("fallen.csv – Verlauf")).size(), 1);
}

void TestLogWindow::refusesInGerman_data()
{
    QTest::addColumn<QByteArray>("contents"); // "" for none, "/" for a folder
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");

    QTest::newRow("the table file") << QByteArray("0 0 0 0 0\n")
                                    << "es ist kein Protokoll von portlampen --log (die erste "
                                       "Zeile ist eine andere)"
                                    << "not a log of portlampen --log (another first line)";
    // Built with a length of 0, this array is empty but not null, which sets it apart from the
    // QByteArray() of "no file".
    QTest::newRow("an empty file")
        << QByteArray("\0", 0) << "die Datei ist leer, kein Protokoll von portlampen --log"
        << "the file is empty, not a log of portlampen --log";
    // The English reason here is the system's own text for the error number, so it is taken from
    // strerror and not spelled out.
    QTest::newRow("a folder") << QByteArray("/") << "es ist ein Ordner"
                              << QString::fromLocal8Bit(std::strerror(EISDIR));
    QTest::newRow("no file") << QByteArray() << "die Datei gibt es nicht"
                             << QString::fromLocal8Bit(std::strerror(ENOENT));
}

// The box in the window speaks German; standard error says it in English, as --show-log does.
void TestLogWindow::refusesInGerman()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, german);
    QFETCH(QString, english);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("werte.dat"));
    // Three cases: "/" makes a folder of that name, any other non-null contents are written, even
    // empty ones, and null contents leave the path without a file.
    if (contents == "/")
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("werte.dat")));
    else if (!contents.isNull())
        QVERIFY(writeFile(name, contents));
    Shown shown;
    QString said;
    {
        // Captures only around openLog, so the reason must be on standard error by the time that
        // call returns, and QtTest's own messages for later checks are not swallowed.
        StandardError standardError;
        shown.window.openLog(name);
        said = standardError.said();
    }
    QMessageBox *box = nullptr;
    // The box is still open after openLog has returned, so it does not block the caller and can be
    // found and answered from here.
    QTRY_VERIFY((box = shown.window.findChild<QMessageBox *>()) && box->isVisible());
    QCOMPARE(box->windowTitle(), "Verlauf");
    QCOMPARE(box->text(),
             QStringLiteral("Das Protokoll „%1“ kann nicht gezeigt werden: %2.").arg(name, german));
    QCOMPARE(said,
             QStringLiteral("portlampen: cannot show the log \"%1\": %2\n").arg(name, english));
    QTest::keyClick(box, Qt::Key_Return);
    // Polled, because the box has to be deleted and not just hidden before findChild stops
    // returning it.
    QTRY_VERIFY(!shown.window.findChild<QMessageBox *>());
    QVERIFY(windowsTitled(QStringLiteral("werte.dat – Verlauf")).isEmpty());
    QVERIFY(shown.window.isVisible());
}

void TestLogWindow::keepsTheLastFive()
{
    QTemporaryDir folder;
    Shown shown;
    // One log more than the list holds: log1.csv drops off the end, and the newest stands first.
    for (int i = 1; i <= 6; ++i)
        shown.window.openLog(writtenLog(folder, QStringLiteral("log%1.csv").arg(i)));
    QMenu *recent = recentMenu(shown.window);
    QVERIFY(recent);
    QCOMPARE(recentNames(shown.window),
             (QStringList{"log6.csv", "log5.csv", "log4.csv", "log3.csv", "log2.csv"}));
    // Closes the first log4.csv window, so that the one counted below can only come from the list.
    closeAllOpened();
    // Chosen from the list, the log opens again.
    recent->actions().at(2)->trigger();
    QTRY_COMPARE(windowsTitled(QStringLiteral("log4.csv – Verlauf")).size(), 1);
}

// a/x.csv and b/x.csv: the list and the windows' titles say which is which, as file managers
// and editors do; once one is closed, the other's title is the name alone again.
void TestLogWindow::tellsApartOneNameInTwoFolders()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("b")));
    Shown shown;
    shown.window.openLog(writtenLog(folder, QStringLiteral("a/x.csv")));
    // With no other x.csv open, the name alone is enough.
    QTRY_COMPARE(windowsTitled(QStringLiteral("x.csv – Verlauf")).size(), 1);
    shown.window.openLog(writtenLog(folder, QStringLiteral("b/x.csv")));
    // Opening the second log also has to retitle the window of the first, which was "x.csv –
    // Verlauf" until now.
    QTRY_COMPARE(windowsTitled(QStringLiteral("a/x.csv – Verlauf")).size(), 1);
    QCOMPARE(windowsTitled(QStringLiteral("b/x.csv – Verlauf")).size(), 1);
    QCOMPARE(recentNames(shown.window), (QStringList{"b/x.csv", "a/x.csv"}));
    QMenu *recent = recentMenu(shown.window);
    // The entry shows only as much as tells the logs apart; its status tip holds the full path.
    QCOMPARE(recent->actions().at(0)->statusTip(), folder.filePath(QStringLiteral("b/x.csv")));

    windowsTitled(QStringLiteral("b/x.csv – Verlauf")).constFirst()->close();
    QTRY_COMPARE(windowsTitled(QStringLiteral("x.csv – Verlauf")).size(), 1);
    // Folders of the same name further up: as many folders as tell them apart.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("c/a")));
    // Now a/x.csv and c/a/x.csv are open, and one folder no longer tells them apart, since both
    // would read "a/x.csv". Each takes one more: "c" for the new log, the temporary folder's name
    // for the first.
    shown.window.openLog(writtenLog(folder, QStringLiteral("c/a/x.csv")));
    QTRY_COMPARE(windowsTitled(QStringLiteral("c/a/x.csv – Verlauf")).size(), 1);
    const QString first = QDir(folder.path()).dirName() + QStringLiteral("/a/x.csv – Verlauf");
    QCOMPARE(windowsTitled(first).size(), 1);
}

// A log that was opened, then deleted: chosen from the list, it is refused and taken off it.
void TestLogWindow::forgetsALogThatNoLongerOpens()
{
    QTemporaryDir folder;
    Shown shown;
    const QString kept = writtenLog(folder, QStringLiteral("bleibt.csv"));
    const QString gone = writtenLog(folder, QStringLiteral("weg.csv"));
    shown.window.openLog(kept);
    shown.window.openLog(gone);
    QCOMPARE(recentNames(shown.window), (QStringList{"weg.csv", "bleibt.csv"}));
    closeAllOpened();
    QVERIFY(QFile::remove(gone));
    // weg.csv was opened last, so it is at index 0. Its file is gone by now, but the entry is
    // still there until it is chosen.
    recentMenu(shown.window)->actions().at(0)->trigger();
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = shown.window.findChild<QMessageBox *>()) && box->isVisible());
    QVERIFY2(box->text().endsWith(": die Datei gibt es nicht."), qPrintable(box->text()));
    QTest::keyClick(box, Qt::Key_Return);
    // recentNames fills the menu anew, so this shows that the refusal took the entry out of the
    // kept list.
    QCOMPARE(recentNames(shown.window), QStringList{"bleibt.csv"});
}

// Each window that Strg+O opens steps down and right from the one that opened it, past the
// others, all of it on the screen.
void TestLogWindow::cascadesTheWindowsItOpens()
{
    QTemporaryDir folder;
    Shown shown;
    // Begins with the opening window's own place, so the first step is measured from there and the
    // later ones from the log opened before.
    QList<QPoint> places{shown.window.pos()};
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("log%1.csv").arg(i);
        shown.window.openLog(writtenLog(folder, name));
        QList<HistoryWindow *> opened;
        QTRY_COMPARE((opened = windowsTitled(name + QStringLiteral(" – Verlauf"))).size(), 1);
        // The position and frame are read only once the window is exposed, when it has been placed
        // on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(opened.constFirst()));
        places << opened.constFirst()->pos();
        QVERIFY(shown.window.screen()->availableGeometry().contains(
            opened.constFirst()->frameGeometry()));
    }
    for (int i = 1; i < places.size(); ++i) {
        const QPoint step = places[i] - places[i - 1];
        // Right and down by the same amount: from (40, 40) to (70, 70) passes, while a window
        // right on top of the last gives a step of 0 and fails.
        QVERIFY2(step.x() > 0 && step.x() == step.y(),
                 qPrintable(QStringLiteral("%1,%2").arg(step.x()).arg(step.y())));
    }
}

// As --show-log - shows "ssh bench tail -F …": titled for standard input, each line drawn as it
// comes, and once the stream ends the status line says so and what came stays.
void TestLogWindow::followsStandardInputUntilItEnds()
{
    // The order of these declarations matters: the follower uses the pipe, the store and the
    // diagnostics, and the window's clock asks the follower. Destroyed in reverse, each goes
    // before what it uses.
    Pipe pipe;
    ChangeStore store;
    std::ostringstream diagnostics;
    StreamFollower follower(store, pipe.read, diagnostics);
    HistoryWindow window(store, [&follower] { return follower.end(); });
    // Connected before start(), so the signal cannot be missed. Nothing else here shows the
    // window, so its becoming visible proves that started was sent.
    QObject::connect(&follower, &StreamFollower::started, &window,
                     [&] { LogWindow::showFollowing(window, follower); });
    follower.start();
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(pipe.send(QByteArray::fromStdString(logHeader() + logLine(now, 5, LampSet(1)))));
    QTRY_VERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), "Standardeingabe – Verlauf");
    QVERIFY(window.view().following());
    const auto status = [&window] {
        return window.findChild<QLabel *>(QStringLiteral("Statuszeile"))->text();
    };
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(pipe.send(QByteArray::fromStdString(logLine(now.addMSecs(i * 300), 5 + i, {}))));
        // Drawn: the view's right edge moves on to the new line's tick.
        const RecordTime time = atMsecs(now.addMSecs(i * 300).toMSecsSinceEpoch() + 100);
        QTRY_VERIFY(window.view().start() + window.view().span() >= time);
    }
    // The note on the end must not show while the pipe is still open for writing.
    QVERIFY(!status().contains(QStringLiteral("Standardeingabe")));

    // Closing the writing end gives the reader its end of file, which is what ends the stream.
    pipe.closeWriting();
    QTRY_VERIFY(status().endsWith(
        QStringLiteral(" · Die Standardeingabe ist zu Ende; was von ihr kam, bleibt gezeigt.")));
    // The first line and the three from the loop; the last, at index 3, has the value 5 + 3 = 8.
    QCOMPARE(store.size(), std::size_t(4));
    QCOMPARE(ChangeStore::valueOf(store.stateAt(3)), 8);
    QVERIFY(window.isVisible());
    // The note stays while the cursor moves.
    QTest::keyClick(&window.diagram(), Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(status().endsWith(QStringLiteral("bleibt gezeigt.")));
    QVERIFY(!status().startsWith(QStringLiteral("Kein Cursor")));
    QCOMPARE(diagnostics.str(), "");
}

QTEST_MAIN(TestLogWindow)
#include "tst_log_window.moc"
