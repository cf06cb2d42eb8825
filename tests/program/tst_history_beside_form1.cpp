// The real program with --history, as the demo starts it, on an X server of the test's own of
// a given size and scale, with a window manager: where the screen has room, "Verlauf" leaves
// Form1's controls uncovered; where it has none, Form1 stays above it, so that "lesen", which the
// demo asks the user to tick, is in view. Only the X server can say which window is above the
// other.
#include "log/log_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/xvfb_display.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Bound = 30'000;

// In Form1's client area as designed: its controls (lamp 5's right edge, the bottom of
// "lesen"), and "lesen" itself.
constexpr QRect Controls(0, 0, 506, 225);
constexpr QRect Lesen(200, 208, 97, 17);

QRect scaled(const QRect &rect, int scale, QPoint origin)
{
    return QRect(origin + rect.topLeft() * scale, rect.size() * scale);
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

class TestHistoryBesideForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form1StaysInView_data();
    void form1StaysInView();
};

void TestHistoryBesideForm1::initTestCase()
{
    if (!XvfbDisplay::installed())
        QSKIP("Xvfb is not installed (scripts/install-deps.sh test installs it)");
}

void TestHistoryBesideForm1::form1StaysInView_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("room");

    QTest::newRow("1920x1080: beside Form1") << QSize(1920, 1080) << 1 << true;
    QTest::newRow("1024x768: below Form1") << QSize(1024, 768) << 1 << true;
    QTest::newRow("800x600: Form1 above it") << QSize(800, 600) << 1 << false;
    QTest::newRow("1920x1080 scaled by 2: Form1 above it") << QSize(1920, 1080) << 2 << false;
}

void TestHistoryBesideForm1::form1StaysInView()
{
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    QFETCH(bool, room);

    XvfbDisplay display;
    QVERIFY2(display.start(Bound, screen), "Xvfb did not start");
    // With title bars and borders, as a desktop frames the windows.
    if (!display.startWindowManager(Bound))
        QSKIP("openbox is not installed (scripts/install-deps.sh test installs it)");
    QTemporaryDir folder;
    const QDateTime start = QDateTime::currentDateTime();
    QVERIFY(writeFile(folder.filePath(QStringLiteral("werte.dat")), "64\n1\n"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("rec.csv")),
                      QByteArray::fromStdString(logHeader() + logLine(start, 64, LampSet(1)) +
                                                logLine(start.addSecs(1), 0, LampSet()))));
    QProcessEnvironment environment = display.programEnvironment(folder.path());
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.setProcessEnvironment(environment);
    program.start(
        QStringLiteral(PORTLAMPEN_PROGRAM),
        {QStringLiteral("--replay"), QStringLiteral("rec.csv"), QStringLiteral("--history")});
    QVERIFY(program.waitForStarted(Bound));

    unsigned long notice = 0;
    QTRY_VERIFY_WITH_TIMEOUT((notice = display.viewableWindow(QStringLiteral("portlampen"))) != 0,
                             Bound);
    display.pressKey(notice, "Return");
    unsigned long form1 = 0;
    unsigned long history = 0;
    QTRY_VERIFY_WITH_TIMEOUT((form1 = display.viewableWindow(QStringLiteral("Form1"))) != 0, Bound);
    QTRY_VERIFY_WITH_TIMEOUT((history = display.viewableWindow(QStringLiteral("Verlauf"))) != 0,
                             Bound);
    // Placed and kept on the screen once it is shown: its place settles.
    QRect frame;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QRect now = display.frame(history);
            QTest::qWait(300);
            frame = display.frame(history);
            return frame == now;
        }(),
        Bound);
    const QRect form = display.frame(form1);
    const QPoint client = display.area(form1).topLeft();
    // With the title bar above them.
    const QRect controls =
        QRect(form.topLeft(), scaled(Controls, scale, client).bottomRight()) & form;
    const QRect lesen = scaled(Lesen, scale, client);
    qInfo("Form1 %s, Verlauf %s", qPrintable(rectText(form)), qPrintable(rectText(frame)));
    QVERIFY2(QRect(QPoint(0, 0), screen).contains(frame), qPrintable(rectText(frame)));
    if (room) {
        QVERIFY2(!frame.intersects(controls), qPrintable(rectText(frame)));
    } else {
        QVERIFY2(frame.intersects(lesen), qPrintable(rectText(frame)));
        QTRY_VERIFY_WITH_TIMEOUT(display.stackedAbove(form1, history), Bound);
    }

    display.requestClose(form1);
    QVERIFY(program.waitForFinished(Bound));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestHistoryBesideForm1)
#include "tst_history_beside_form1.moc"
