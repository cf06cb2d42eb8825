// "Verlauf" beside Form1 on small and scaled screens: all of it on the screen, its eleven rows
// and both status lines within it.
#include "app/window_run.h"
#include "display/portlampen_application.h"
#include "history_view/diagram_view.h"
#include "history_view/history_window.h"
#include "log/log_line.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "record/change_store.h"
#include "sources/replay_source.h"
#include "tests/support/child_on_screen.h"
#include "tests/support/file_contents.h"
#include "tests/support/message_box_closer.h"
#include "tests/support/verlauf_window.h"
#include "window/main_window.h"
#include "window/show_message.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sstream>

namespace {

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The child's side: the program's window with --replay and --history; prints the screen's
// available area, Verlauf's frame, the rows and the two status lines, all on the screen.
int showAndPrint()
{
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const QDateTime start = QDateTime::currentDateTime().addSecs(-10);
    writeFile(QStringLiteral("rec.csv"),
              QByteArray::fromStdString(logHeader() + logLine(start, 64, LampSet(1)) +
                                        logLine(start.addSecs(1), 0, LampSet())));
    std::ostringstream diagnostics;
    std::unique_ptr<ReplaySource> source = ReplaySource::open("rec.csv", diagnostics);
    Recorder recorder{CommandLine(), diagnostics};
    ChangeStore record(WindowRun::LiveChanges);
    std::unique_ptr<WindowRun> run;
    {
        MessageBoxCloser boxes;
        run =
            std::make_unique<WindowRun>(*source, recorder, WindowRun::Options{.history = &record});
    }
    run->show();
    HistoryWindow *history = verlaufWindow();
    // Shown once Form1 is on the screen.
    if (!history || !QTest::qWaitFor([history] { return history->isVisible(); }) ||
        !QTest::qWaitForWindowExposed(history))
        return 1;
    QTest::qWait(200);
    DiagramView &diagram = history->diagram();
    const QRect traces = diagram.traces();
    const QRect rows(diagram.mapToGlobal(traces.topLeft()), traces.size());
    const auto global = [](const QLabel *label) {
        return QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
    };
    const QStringList lines{
        rectText(history->screen()->availableGeometry()),
        rectText(history->frameGeometry()),
        rectText(rows),
        rectText(global(history->findChild<QLabel *>(QStringLiteral("Statuszeile")))),
        rectText(global(history->findChild<QLabel *>(QStringLiteral("Pulszahlen")))),
        QString::number(diagram.visibleRegion().boundingRect().height()),
    };
    std::printf("%s\n", qPrintable(lines.join(u'\n')));
    return 0;
}

QRect rectOf(const QByteArray &line)
{
    const QList<QByteArray> n = line.split(' ');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

} // namespace

class TestHistoryPlacement : public QObject
{
    Q_OBJECT

private slots:
    void wholeOnTheScreen_data();
    void wholeOnTheScreen();
};

void TestHistoryPlacement::wholeOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");

    QTest::newRow("1024x768") << QSize(1024, 768) << "1";
    QTest::newRow("800x600") << QSize(800, 600) << "1";
    QTest::newRow("1920x1080 scaled by 2") << QSize(1920, 1080) << "2";
}

void TestHistoryPlacement::wholeOnTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);

    const std::optional<QByteArray> output =
        childOnScreen(screen, scale, QStringLiteral("PORTLAMPEN_PRINT_PLACES"));
    QVERIFY(output);
    const QList<QByteArray> lines = output->trimmed().split('\n');
    QCOMPARE(lines.size(), 6);
    const QRect available = rectOf(lines[0]);
    const QRect frame = rectOf(lines[1]);
    const QRect rows = rectOf(lines[2]);
    qInfo("screen %s: frame %s, rows %s, status %s, figures %s", lines[0].constData(),
          lines[1].constData(), lines[2].constData(), lines[3].constData(), lines[4].constData());
    QVERIFY(available.contains(frame));
    // All eleven rows shown whole, each at least as high as a line of text.
    QVERIFY(frame.contains(rows));
    QCOMPARE(lines[5].toInt() >= rows.bottom() - rows.top(), true);
    QVERIFY(rows.height() / 11 >= 14);
    for (int line : {3, 4}) {
        const QRect label = rectOf(lines[line]);
        QVERIFY2(frame.contains(label), lines[line].constData());
        QVERIFY2(!label.intersects(rows), lines[line].constData());
    }
}

int main(int argc, char *argv[])
{
    PortlampenApplication app(argc, argv, showErrorBox);
    if (qEnvironmentVariableIsSet("PORTLAMPEN_PRINT_PLACES"))
        return showAndPrint();
    TestHistoryPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history_placement.moc"
