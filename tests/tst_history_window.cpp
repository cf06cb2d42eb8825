#include "change_store.h"
#include "form_controls.h"
#include "history_window.h"
#include "timing_diagram.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QToolTip>
#include <QtTest>

namespace {

// A record of ten seconds from a whole second: 0, then 64 with lamp 1 from the fifth second.
// Its times are fixed, so that a time near one of them falls into the same second.
struct Record
{
    ChangeStore store;
    qint64 begin = QDateTime(QDate(2026, 12, 14), QTime(8, 15)).toMSecsSinceEpoch();

    Record()
    {
        store.startRun();
        store.record(begin, ChangeStore::state(0, {}));
        store.record(begin + 5000, ChangeStore::state(64, LampSet(1)));
        store.record(begin + 10'000, ChangeStore::state(64, LampSet(1)));
    }
};

struct Shown
{
    Record record;
    HistoryWindow window{record.store, [this] { return record.store.end(); }};

    Shown()
    {
        window.show();
        window.showAll();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("Verlauf was not shown");
    }
    QRect traces() const { return TimingDiagram::traceArea(window.rect(), window.fontMetrics()); }
};

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void ticksAppearInVerlauf();
    void wheelZoomKeepsTheInstantUnderThePointer_data();
    void wheelZoomKeepsTheInstantUnderThePointer();
    void keyboardDoesEverything();
    void dragPans();
    void tooltipTellsTheState();
};

void TestHistoryWindow::ticksAppearInVerlauf()
{
    WindowFixture fixture;
    TForm1 &form = fixture.run({.history = true});
    form.lampTable().setDataRows({{"64", "1"}, {"200", "25"}, {"", ""}});
    // Each tick reads twice: the shown value, then the one that lights the lamps.
    fixture.port.values = {0, 0, 64, 64, 64, 64, 200, 200};
    const ChangeStore &store = fixture.wired->record();
    HistoryWindow &history = *fixture.wired->history();
    // It comes up once Form1 is on the screen.
    QTRY_VERIFY(history.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&history));

    const int readsBefore = int(fixture.port.portsRead.size());
    controls(form).lesen->click();
    QTRY_COMPARE(store.size(), 3u);
    QCOMPARE(ChangeStore::valueOf(store.stateAt(0)), 0);
    QCOMPARE(ChangeStore::valueOf(store.stateAt(1)), 64);
    QCOMPARE(ChangeStore::litOf(store.stateAt(1)), LampSet(0b00001));
    QCOMPARE(ChangeStore::valueOf(store.stateAt(2)), 200);
    QCOMPARE(ChangeStore::litOf(store.stateAt(2)), LampSet(0b10010));
    QVERIFY(history.view().following());

    // Unchanged ticks go on without new changes, and Verlauf reads nothing itself.
    const std::int64_t end = store.end();
    QTRY_VERIFY(store.end() > end);
    QCOMPARE(store.size(), 3u);
    QCOMPARE((fixture.port.portsRead.size() - readsBefore) % 2, 0);

    // The newest state is drawn at the right edge: 200 has ACK (row 1) high.
    QTRY_VERIFY(store.end() - store.time(2) > 1000);
    const QImage picture = history.grab().toImage();
    const QRect traces = TimingDiagram::traceArea(history.rect(), history.fontMetrics());
    const QRect ack = TimingDiagram::rowRect(traces, 1);
    QCOMPARE(picture.pixelColor(traces.right() - 6, ack.top() + 4),
             history.palette().color(QPalette::Text));

    // A new run after "lesen" was off leaves a gap: its first tick is stored again.
    controls(form).lesen->click();
    controls(form).lesen->click();
    QTRY_COMPARE(store.runs().size(), 2u);
    QTRY_COMPARE(store.size(), 4u);
}

void TestHistoryWindow::wheelZoomKeepsTheInstantUnderThePointer_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("fraction");

    QTest::newRow("in at a quarter") << 120 << 0.25;
    QTest::newRow("in at the middle, far") << 600 << 0.5;
    QTest::newRow("out at three quarters") << -120 << 0.75;
}

void TestHistoryWindow::wheelZoomKeepsTheInstantUnderThePointer()
{
    QFETCH(int, angle);
    QFETCH(double, fraction);

    Shown shown;
    // Zoomed in first, so that zooming out has room.
    shown.window.setFocus();
    QTest::keyClick(&shown.window, Qt::Key_Plus);
    QTest::keyClick(&shown.window, Qt::Key_Plus);
    const QRect traces = shown.traces();
    const QPoint pointer(traces.left() + int(fraction * traces.width()), traces.center().y());
    const double instant = shown.window.timeAt(pointer.x());
    const double span = shown.window.view().span();

    QWheelEvent wheel(pointer, shown.window.mapToGlobal(pointer), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&shown.window, &wheel);

    QVERIFY(angle > 0 ? shown.window.view().span() < span : shown.window.view().span() > span);
    QVERIFY(qAbs(shown.window.timeAt(pointer.x()) - instant) < 1);
}

void TestHistoryWindow::keyboardDoesEverything()
{
    Shown shown;
    HistoryWindow &window = shown.window;
    window.setFocus();
    const double whole = window.view().span();
    QCOMPARE(whole, 10'000.0);

    QTest::keyClick(&window, Qt::Key_Plus);
    QCOMPARE(window.view().span(), whole / 2);
    QTest::keyClick(&window, Qt::Key_Minus);
    QCOMPARE(window.view().span(), whole);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&window, Qt::Key_Plus);
    QCOMPARE(window.view().span(), ViewRange::ShortestSpan);

    const double start = window.view().start();
    QTest::keyClick(&window, Qt::Key_Left);
    QVERIFY(window.view().start() < start);
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Right);
    QVERIFY(window.view().start() > start);

    QTest::keyClick(&window, Qt::Key_End);
    QVERIFY(window.view().following());
    QCOMPARE(window.view().start() + window.view().span(), double(shown.record.store.end()));
    QTest::keyClick(&window, Qt::Key_Home);
    QVERIFY(!window.view().following());
    QCOMPARE(window.view().start(), double(shown.record.begin));
    QCOMPARE(window.view().span(), whole);

    QApplication::clipboard()->clear();
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), window.grab().toImage().size());
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             window.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void TestHistoryWindow::dragPans()
{
    Shown shown;
    QTest::keyClick(&shown.window, Qt::Key_Plus);
    const QRect traces = shown.traces();
    const QPoint from = traces.center();
    const double instant = shown.window.timeAt(from.x());
    QTest::mousePress(&shown.window, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, from - QPoint(100, 0),
                     shown.window.mapToGlobal(from - QPoint(100, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&shown.window, &move);
    QTest::mouseRelease(&shown.window, Qt::LeftButton, {}, from - QPoint(100, 0));
    // What was under the pointer went with it.
    QVERIFY(qAbs(shown.window.timeAt(from.x() - 100) - instant) < 1);
}

void TestHistoryWindow::tooltipTellsTheState()
{
    Shown shown;
    const QRect traces = shown.traces();
    const QPoint late(traces.left() + traces.width() * 3 / 4, traces.center().y());
    QHelpEvent help(QEvent::ToolTip, late, shown.window.mapToGlobal(late));
    QApplication::sendEvent(&shown.window, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString text = QToolTip::text();
    for (const char *line : {"\nWert 64\n", "\nPin 10 ACK: hoch\n", "\nPin 11 BUSY: hoch\n",
                             "\nPin 15 ERROR: tief\n", "\nLampen: 1"})
        QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
    QVERIFY2(text.startsWith(QDateTime::fromMSecsSinceEpoch(shown.record.begin + 7500)
                                 .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))),
             qPrintable(text));
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
