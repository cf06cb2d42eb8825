#include "display/portlampen_application.h"
#include "tests/support/child_on_screen.h"
#include "tests/support/window_fixture.h"
#include "window/show_message.h"
#include "window/window_placement.h"

#include <QScreen>
#include <QtTest>

#include <cstdio>

namespace {

// The child's side: shows the window on the screen it was started with and prints the frame,
// the client area's size and the screen's available area.
int showWindowAndPrintFrame()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(50);
    const QRect frame = form.frameGeometry();
    const QRect screen = form.screen()->availableGeometry();
    std::printf("%d %d %d %d %d %d %d %d %d %d\n", frame.x(), frame.y(), frame.width(),
                frame.height(), form.viewport()->width(), form.viewport()->height(), screen.x(),
                screen.y(), screen.width(), screen.height());
    return 0;
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placedOnScreen_data();
    void placedOnScreen();
    void frameOnScreen_data();
    void frameOnScreen();
};

void TestWindowPlacement::placedOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");

    const QRect designed(192, 109, 544, 375);
    QTest::newRow("fits: stays") << designed << QRect(0, 0, 1280, 1024) << designed;
    QTest::newRow("fits exactly") << designed << QRect(192, 109, 544, 375) << designed;
    QTest::newRow("past the right edge")
        << designed << QRect(0, 0, 640, 512) << QRect(96, 109, 544, 375);
    QTest::newRow("past the bottom")
        << designed << QRect(0, 0, 800, 400) << QRect(192, 25, 544, 375);
    QTest::newRow("left of and above the screen")
        << designed << QRect(300, 200, 1280, 1024) << QRect(300, 200, 544, 375);
    QTest::newRow("panel at the top")
        << designed << QRect(0, 150, 1280, 874) << QRect(192, 150, 544, 375);
    QTest::newRow("too wide: shrunk to the width")
        << designed << QRect(0, 0, 500, 800) << QRect(0, 109, 500, 375);
    QTest::newRow("too small both ways")
        << designed << QRect(0, 0, 320, 240) << QRect(0, 0, 320, 240);
    QTest::newRow("screen right of another")
        << QRect(1400, 900, 544, 375) << QRect(1280, 0, 1024, 768) << QRect(1400, 393, 544, 375);
}

void TestWindowPlacement::placedOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(::placedOnScreen(frame, available), placed);
}

void TestWindowPlacement::frameOnScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QPoint>("position"); // of the frame; -1 where it must only fit
    QTest::addColumn<QSize>("client");

    QTest::newRow("large screen: as designed")
        << QSize(1280, 1024) << "1" << QPoint(192, 109) << QSize(536, 345);
    QTest::newRow("small screen: moved")
        << QSize(640, 480) << "1" << QPoint(-1, 109) << QSize(536, 345);
    QTest::newRow("scaled by 2: moved")
        << QSize(1280, 1024) << "2" << QPoint(-1, 109) << QSize(536, 345);
    QTest::newRow("scaled by 2 on 1024x768: shrunk")
        << QSize(1024, 768) << "2" << QPoint(0, -1) << QSize(-1, -1);
    QTest::newRow("smaller than the window: shrunk")
        << QSize(400, 300) << "1" << QPoint(0, 0) << QSize(-1, -1);
}

// The window on a screen of the given size and scale, in a child with that screen.
void TestWindowPlacement::frameOnScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    QFETCH(QPoint, position);
    QFETCH(QSize, client);

    const std::optional<QByteArray> output =
        childOnScreen(screen, scale, QStringLiteral("PORTLAMPEN_PRINT_FRAME"));
    QVERIFY(output);
    const QList<QByteArray> numbers = output->simplified().split(' ');
    QCOMPARE(numbers.size(), 10);
    QList<int> n;
    for (const QByteArray &number : numbers)
        n.append(number.toInt());
    const QRect frame(n[0], n[1], n[2], n[3]);
    const QSize clientSize(n[4], n[5]);
    const QRect available(n[6], n[7], n[8], n[9]);
    qInfo("screen %dx%d at %s: frame %d,%d %dx%d, client %dx%d in %dx%d", screen.width(),
          screen.height(), qPrintable(scale), frame.x(), frame.y(), frame.width(), frame.height(),
          clientSize.width(), clientSize.height(), available.width(), available.height());

    QVERIFY(available.contains(frame));
    if (position.x() >= 0)
        QCOMPARE(frame.x(), position.x());
    if (position.y() >= 0)
        QCOMPARE(frame.y(), position.y());
    if (client.isValid())
        QCOMPARE(clientSize, client);
    else
        QVERIFY(frame.width() == available.width() || frame.height() == available.height());
}

int main(int argc, char *argv[])
{
    PortlampenApplication app(argc, argv, showErrorBox);
    if (qEnvironmentVariableIsSet("PORTLAMPEN_PRINT_FRAME"))
        return showWindowAndPrintFrame();
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_placement.moc"
