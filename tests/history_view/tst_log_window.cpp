#include "history_view/diagram_view.h"
#include "history_view/history_window.h"
#include "history_view/log_window.h"
#include "history_view/view_range.h"
#include "log/log_line.h"
#include "log/stream_follower.h"
#include "record/change_store.h"
#include "tests/support/file_contents.h"
#include "tests/support/pipe.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sstream>

namespace {

// The "Verlauf" windows on screen with this title.
QList<HistoryWindow *> windowsTitled(const QString &title)
{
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
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle().endsWith(QStringLiteral(" – Verlauf")))
            widget->close();
    }
}

struct Shown
{
    ChangeStore store;
    HistoryWindow window{store, [] { return QDateTime::currentMSecsSinceEpoch(); }};

    Shown()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("Verlauf was not shown");
        window.activateWindow();
        window.setFocus();
    }
};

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
    void cleanup();
    void opensByTheDialog();
    void opensADroppedFile();
    void refusesAFileThatIsNoLog();
    void keepsTheLastFive();
    void followsStandardInputUntilItEnds();
};

void TestLogWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("portlampen"), QStringLiteral("portlampen")).clear();
}

void TestLogWindow::cleanup()
{
    closeAllOpened();
}

void TestLogWindow::opensByTheDialog()
{
    QTemporaryDir folder;
    const QString log = writtenLog(folder, QStringLiteral("inputs.csv"));
    Shown shown;
    QTest::keyClick(&shown.window, Qt::Key_O, Qt::ControlModifier);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = shown.window.findChild<QFileDialog *>()) && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), "Öffnen");
    QVERIFY(dialog->nameFilters().contains("Protokoll (*.csv)"));
    dialog->selectFile(log);
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_COMPARE(windowsTitled(QStringLiteral("inputs.csv – Verlauf")).size(), 1);
    HistoryWindow *opened = windowsTitled(QStringLiteral("inputs.csv – Verlauf")).constFirst();
    // The whole of an old log, as --show-log shows it: its two lines and the last one's tick.
    QCOMPARE(opened->view().start(),
             double(QDateTime(QDate(2026, 12, 14), QTime(8, 15)).toMSecsSinceEpoch()));
    QCOMPARE(opened->view().span(), 1100.0);
    // The window that opened it stays as it was.
    QCOMPARE(shown.window.windowTitle(), "Verlauf");
}

void TestLogWindow::opensADroppedFile()
{
    QTemporaryDir folder;
    const QString log = writtenLog(folder, QStringLiteral("fallen.csv"));
    Shown shown;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(log)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shown.window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&shown.window, &drop);
    QTRY_COMPARE(windowsTitled(QStringLiteral("fallen.csv – Verlauf")).size(), 1);
}

void TestLogWindow::refusesAFileThatIsNoLog()
{
    QTemporaryDir folder;
    const QString table = folder.filePath(QStringLiteral("werte.dat"));
    QVERIFY(writeFile(table, "0 0 0 0 0\n"));
    Shown shown;
    shown.window.openLog(table);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = shown.window.findChild<QMessageBox *>()) && box->isVisible());
    QCOMPARE(box->windowTitle(), "Verlauf");
    QCOMPARE(box->text(), QStringLiteral("portlampen: cannot show the log \"%1\": not a log of "
                                         "portlampen --log (another first line)")
                              .arg(table));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!shown.window.findChild<QMessageBox *>());
    QVERIFY(windowsTitled(QStringLiteral("werte.dat – Verlauf")).isEmpty());
    QVERIFY(shown.window.isVisible());
}

void TestLogWindow::keepsTheLastFive()
{
    QTemporaryDir folder;
    Shown shown;
    for (int i = 1; i <= 6; ++i)
        shown.window.openLog(writtenLog(folder, QStringLiteral("log%1.csv").arg(i)));
    QMenu *recent = nullptr;
    for (QMenu *menu : shown.window.findChildren<QMenu *>()) {
        if (menu->title() == QStringLiteral("&Zuletzt geöffnet"))
            recent = menu;
    }
    QVERIFY(recent);
    emit recent->aboutToShow();
    QStringList names;
    for (QAction *action : recent->actions())
        names << action->text();
    QCOMPARE(names, (QStringList{"log6.csv", "log5.csv", "log4.csv", "log3.csv", "log2.csv"}));
    closeAllOpened();
    // Chosen from the list, the log opens again.
    recent->actions().at(2)->trigger();
    QTRY_COMPARE(windowsTitled(QStringLiteral("log4.csv – Verlauf")).size(), 1);
}

// As --show-log - shows "ssh bench tail -F …": titled for standard input, each line drawn as it
// comes, and once the stream ends the status line says so and what came stays.
void TestLogWindow::followsStandardInputUntilItEnds()
{
    Pipe pipe;
    ChangeStore store;
    std::ostringstream diagnostics;
    StreamFollower follower(store, pipe.read, diagnostics);
    HistoryWindow window(store, [&follower] { return follower.end(); });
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
        const double time = double(now.addMSecs(i * 300).toMSecsSinceEpoch() + 100);
        QTRY_VERIFY(window.view().start() + window.view().span() >= time);
    }
    QVERIFY(!status().contains(QStringLiteral("Standardeingabe")));

    pipe.closeWriting();
    QTRY_VERIFY(status().endsWith(
        QStringLiteral(" · Die Standardeingabe ist zu Ende; was von ihr kam, bleibt gezeigt.")));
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
