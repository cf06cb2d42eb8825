/*
 * Tests a HistoryWindow from outside: keys, mouse, wheel and menus go in, and the view, the
 * cursors, the labels, the accessible texts and the saved files are read back. Most tests use
 * Shown, a window over a fixed ten-second record whose end serves as the present, so expected
 * times and percentages can be worked out by hand. Others build a store or a log of their own
 * where readings must come in live, be finer than a millisecond or be absent. A window has to be
 * shown and active before keys are sent, and results that come through the event loop are waited
 * for with the QTRY macros.
 */
#include "display/qt_german.h"
#include "history_view/diagram_view.h"
#include "history_view/history_window.h"
#include "history_view/timing_diagram.h"
#include "log/log_follower.h"
#include "log/log_line.h"
#include "log/log_reader.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "tests/support/accessible_events.h"
#include "tests/support/axis_msecs.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/record_times.h"
#include "tests/support/verlauf_window.h"
#include "tests/support/window_fixture.h"
#include "vocabulary/lamp_red.h"
#include "vocabulary/tick.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QToolTip>
#include <QTranslator>
#include <QtTest>

#include <chrono>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A record of ten seconds from a whole second: 0, then 64 with lamp 1 from the fifth second.
// Its times are fixed, so that a time near one of them falls into the same second.
struct Record
{
    ChangeStore store;
    // Taken as local time, as at() formats it, so the expected clock texts do not depend on the
    // machine's time zone.
    RecordTime begin = atMsecs(QDateTime(QDate(2026, 12, 14), QTime(8, 15)).toMSecsSinceEpoch());

    Record()
    {
        // A run has to be open before readings are recorded. The third reading repeats the second:
        // it adds no change of state but moves the record's end to 10 s.
        store.startRun();
        store.record(begin, ChangeStore::state(0, {}));
        store.record(begin + 5s, ChangeStore::state(64, LampSet(1)));
        store.record(begin + 10s, ChangeStore::state(64, LampSet(1)));
    }
};

// The order of the members matters: the window's function reads record.store, and diagram refers
// into the window.
struct Shown
{
    Record record;
    // The record's end serves as the present, so a view that follows the newest end stands still
    // until a test records more.
    HistoryWindow window{record.store, [this] { return record.store.end(); }};
    DiagramView &diagram = window.diagram();

    Shown()
    {
        window.show();
        window.showAll();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("Verlauf was not shown");
        window.activateWindow();
        // The window hands the focus on to the diagram, which keyboardDoesEverything checks before
        // it presses a key.
        window.setFocus();
    }
    QRect traces() const { return diagram.traces(); }
    QString status() const
    {
        return window.findChild<QLabel *>(QStringLiteral("Statuszeile"))->text();
    }
    QString figures() const
    {
        return window.findChild<QLabel *>(QStringLiteral("Pulszahlen"))->text();
    }
    // Clock time of an instant given in milliseconds from the record's start: at(5000) is
    // 08:15:05.000.
    QString at(qint64 msecs) const
    {
        return QDateTime::fromMSecsSinceEpoch(msecsOf(record.begin) + msecs)
            .toString(QStringLiteral("hh:mm:ss.zzz"));
    }
    QFileDialog *asking() const
    {
        // A dialog from an earlier save may still be among the children after it was closed, so
        // hidden ones are passed over.
        for (QFileDialog *dialog : window.findChildren<QFileDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    // Ctrl+S, then the file's name given to the dialog and Enter.
    void saveAs(const QString &name, const std::function<void()> &whileAsked = {})
    {
        // A check that fails in here ends this helper and not the test that called it.
        QTest::keyClick(&diagram, Qt::Key_S, Qt::ControlModifier);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = asking()));
        QCOMPARE(dialog->windowTitle(), "Speichern unter …");
        // Runs while the dialog is open and has no name yet, so a test can change the record
        // between the key press and the saving.
        if (whileAsked)
            whileAsked();
        dialog->selectFile(name);
        QTest::keyClick(dialog, Qt::Key_Return);
        // This waits for the file to exist, not for its content to be complete; savesPictures
        // therefore tries again until the picture loads.
        QTRY_VERIFY(QFile::exists(name));
    }
};

} // namespace

// The class keeps no state between tests. What belongs to the whole process, such as the working
// folder, standard error and Qt's translators, is put back by the test that changes it.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void ticksAppearInVerlauf();
    void wheelZoomKeepsTheInstantUnderThePointer_data();
    void wheelZoomKeepsTheInstantUnderThePointer();
    void keyboardDoesEverything();
    void homeInALiveViewKeepsTheStart();
    void aLogOfItsHeaderAloneHasNoFigures();
    void dragPans();
    void tooltipTellsTheState();
    void cursorStepsThroughARowByKeyboard();
    void aPulseBelowAMillisecondIsMeasuredInMicroseconds();
    void clicksPlaceTheCursors();
    void contextMenuPutsTheCursorAtTheClick();
    void pulseFiguresAndJumps();
    void screenReaderHearsTheCursor();
    void savesTheRangeInView();
    void savesPictures();
    void savesAsTheChosenType_data();
    void savesAsTheChosenType();
    void anEndingAddedAsksBeforeReplacing();
    void saveDialogStartsInTheWorkingFolder_data();
    void saveDialogStartsInTheWorkingFolder();
    void saveDialogSpeaksGerman();
    void keysAreListed();
    void liveViewFollowsTheLog_data();
    void liveViewFollowsTheLog();
    void figuresCanBeSelectedWhereTheyStandStill_data();
    void figuresCanBeSelectedWhereTheyStandStill();
};

// Runs the whole program part, from a scripted port through Form1 to the store and Verlauf,
// instead of filling a store by hand.
void TestHistoryWindow::ticksAppearInVerlauf()
{
    WindowFixture fixture;
    TForm1 &form = fixture.run({.history = true});
    // The second column lists lamps by digit: "25" means lamps 2 and 5, which is bits 1 and 4 of
    // the set, or 0b10010 further down.
    form.lampTable().setDataRows({{"64", "1"}, {"200", "25"}, {"", ""}});
    // Each tick reads twice: the shown value, then the one that lights the lamps.
    fixture.port.values = {0, 0, 64, 64, 64, 64, 200, 200};
    const ChangeStore &store = fixture.history;
    HistoryWindow &history = *verlaufWindow();
    // It comes up once Form1 is on the screen.
    QTRY_VERIFY(history.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&history));

    const int readsBefore = int(fixture.port.portsRead.size());
    controls(form).lesen->click();
    // The eight scripted reads make four ticks of 0, 64, 64 and 200. The second 64 changes
    // nothing, so three changes are stored.
    QTRY_COMPARE(store.size(), 3u);
    QCOMPARE(ChangeStore::valueOf(store.stateAt(0)), 0);
    QCOMPARE(ChangeStore::valueOf(store.stateAt(1)), 64);
    QCOMPARE(ChangeStore::litOf(store.stateAt(1)), LampSet(0b00001));
    QCOMPARE(ChangeStore::valueOf(store.stateAt(2)), 200);
    QCOMPARE(ChangeStore::litOf(store.stateAt(2)), LampSet(0b10010));
    QVERIFY(history.view().following());

    // Unchanged ticks go on without new changes, and Verlauf reads nothing itself.
    const RecordTime end = store.end();
    // The end moves on with each tick although no change is added; that is how the store tells
    // "still the same" from "no longer read".
    QTRY_VERIFY(store.end() > end);
    QCOMPARE(store.size(), 3u);
    // A tick makes two reads, so their number stays even however many ticks have passed. A single
    // read by Verlauf would make it odd.
    QCOMPARE((fixture.port.portsRead.size() - readsBefore) % 2, 0);

    // The newest state is drawn at the right edge: 200 has ACK (row 1) high.
    QTRY_VERIFY(store.end() - store.time(2) > 1s);
    // The wait above gives the newest state more than a second of width, so that a point just
    // inside the right edge lies within it.
    const QImage picture = history.diagram().grab().toImage();
    const QRect traces = history.diagram().traces();
    const QRect ack = TimingDiagram::rowRect(traces, 1);
    // A high level is drawn near the top of its row, so the trace's colour is looked for a few
    // pixels below that edge.
    QCOMPARE(picture.pixelColor(traces.right() - 6, ack.top() + 4),
             history.diagram().palette().color(QPalette::Text));

    // A new run after "lesen" was off leaves a gap: its first tick is stored again.
    controls(form).lesen->click();
    // The first click ends the run and this one starts another. The port still gives 200, which
    // within one run would not have been stored again.
    controls(form).lesen->click();
    QTRY_COMPARE(store.runs().size(), 2u);
    QTRY_COMPARE(store.size(), 4u);
}

void TestHistoryWindow::wheelZoomKeepsTheInstantUnderThePointer_data()
{
    // In Qt's unit of an eighth of a degree, where 120 is one notch of a common wheel: 600 turns
    // five notches at once.
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("fraction");

    QTest::newRow("in at a quarter") << 120 << 0.25;
    QTest::newRow("in at the middle, far") << 600 << 0.5;
    QTest::newRow("out at three quarters") << -120 << 0.75;
}

// Compares the time under the pointer before and after a wheel event, at several places across the
// traces.
void TestHistoryWindow::wheelZoomKeepsTheInstantUnderThePointer()
{
    QFETCH(int, angle);
    QFETCH(double, fraction);

    Shown shown;
    // Zoomed in first, so that zooming out has room.
    QTest::keyClick(&shown.diagram, Qt::Key_Plus);
    // Each press halves the span, so 2.5 s of the 10 s are in view and a step outwards does not
    // yet meet the record's limits.
    QTest::keyClick(&shown.diagram, Qt::Key_Plus);
    const QRect traces = shown.traces();
    const QPoint pointer(traces.left() + int(fraction * traces.width()), traces.center().y());
    const double instant = msecsOf(shown.window.timeAt(pointer.x()));
    const AxisLength span = shown.window.view().span();

    // The event is built by hand to set the angle and the pointer's place exactly. The pixel
    // distance is left empty, so the angle alone says how far to zoom.
    QWheelEvent wheel(pointer, shown.window.mapToGlobal(pointer), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&shown.diagram, &wheel);

    // The direction is checked first, since a wheel that did nothing would also keep the instant
    // where it was.
    QVERIFY(angle > 0 ? shown.window.view().span() < span : shown.window.view().span() > span);
    QVERIFY(qAbs(msecsOf(shown.window.timeAt(pointer.x())) - instant) < 1);
}

// Walks through zooming, panning, Ende, Pos1 and copying in one window; each step goes on from the
// view the last one left.
void TestHistoryWindow::keyboardDoesEverything()
{
    Shown shown;
    DiagramView &window = shown.diagram;
    QCOMPARE(QApplication::focusWidget(), &window);
    const double whole = msecsOf(window.view().span());
    QCOMPARE(whole, 10'000.0);

    QTest::keyClick(&window, Qt::Key_Plus);
    QCOMPARE(msecsOf(window.view().span()), whole / 2);
    QTest::keyClick(&window, Qt::Key_Minus);
    QCOMPARE(msecsOf(window.view().span()), whole);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&window, Qt::Key_Plus);
    // Ten halvings of 10 s would come to about 9.8 ms, so this shows that zooming in stops at
    // ShortestSpan.
    QCOMPARE(msecsOf(window.view().span()), msecsOf(ViewRange::ShortestSpan));

    const AxisPlace start = window.view().start();
    QTest::keyClick(&window, Qt::Key_Left);
    QVERIFY(window.view().start() < start);
    QTest::keyClick(&window, Qt::Key_Right);
    // Twice to the right after once to the left, so the view ends up later than where it began and
    // not just back there.
    QTest::keyClick(&window, Qt::Key_Right);
    QVERIFY(window.view().start() > start);

    // Ende keeps the short span and follows the newest end. Pos1 below does the opposite: it stops
    // following and brings back the whole record.
    QTest::keyClick(&window, Qt::Key_End);
    QVERIFY(window.view().following());
    QCOMPARE(msecsOf(window.view().start() + window.view().span()),
             msecsOf(AxisPlace(shown.record.store.end())));
    QTest::keyClick(&window, Qt::Key_Home);
    QVERIFY(!window.view().following());
    QCOMPARE(msecsOf(window.view().start()), msecsOf(AxisPlace(shown.record.begin)));
    QCOMPARE(msecsOf(window.view().span()), whole);

    // Emptied first, so that a picture left by something else cannot pass for the copied one.
    QApplication::clipboard()->clear();
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), window.grab().toImage().size());
    // Both pictures are brought to the same pixel format, so that the comparison is about colours
    // and not about how they are stored.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             window.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Pos1 while readings come in: the view goes on showing all of the record, so that Z counts
// every edge of it, the first ones too.
void TestHistoryWindow::homeInALiveViewKeepsTheStart()
{
    ChangeStore store;
    // In the recent past and to the whole millisecond, so that times compared as milliseconds come
    // out exactly equal.
    const RecordTime begin = nowToTheMillisecond() - 1min;
    store.startRun();
    // ACK high and low every 100 ms for 2 s: 10 rising and 10 falling edges after the first.
    RecordTime at = begin;
    // Odd ticks read 64 and even ones 0. Tick 20 therefore leaves ACK low, and the time stands at
    // 2.1 s after the loop.
    for (int tick = 0; tick <= 20; ++tick, at += 100ms)
        store.record(at, ChangeStore::state(tick % 2 ? 64 : 0, {}));
    // The present is one tick past the last reading, so the view's right edge is expected at at +
    // Tick below.
    HistoryWindow window(store, [&store] { return store.end() + Tick; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    window.setFocus();
    DiagramView &diagram = window.diagram();
    QTest::keyClick(&diagram, Qt::Key_Home);
    QCOMPARE(msecsOf(window.view().start()), msecsOf(AxisPlace(begin)));
    // Ten seconds more of unchanged readings, then ACK rises once more.
    for (; at < begin + 12s; at += 100ms)
        store.record(at, ChangeStore::state(0, {}));
    // The loop before leaves at on exactly 12 s. This is the eleventh rising edge, while the
    // falling ones stay at ten.
    store.record(at, ChangeStore::state(64, {}));
    // No follower is connected here, so the window has to be told that the store has grown.
    window.recordChanged();
    // The right edge has moved and the start has not: the span grew instead of the view sliding
    // along. Sliding would lose the first edges from the count.
    QTRY_COMPARE(msecsOf(window.view().start() + window.view().span()),
                 msecsOf(AxisPlace(at + Tick)));
    QCOMPARE(msecsOf(window.view().start()), msecsOf(AxisPlace(begin)));
    QTest::keyClick(&diagram, Qt::Key_Z);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = window.findChild<QMessageBox *>()) && box->isVisible());
    QCOMPARE(box->windowTitle(), "Verlauf – Kennzahlen des Bereichs");
    QVERIFY2(box->text().contains("Flanken: 11 steigend, 10 fallend"), qPrintable(box->text()));
    QTest::keyClick(box, Qt::Key_Return);
    // Waits until the box is deleted, so that a later lookup cannot find the old one.
    QTRY_VERIFY(!window.findChild<QMessageBox *>());
}

// The log that --log writes before "lesen" is first ticked: Z says there are no values, the
// same at every press, not a stretch of 0 ms at whatever time it was pressed.
void TestHistoryWindow::aLogOfItsHeaderAloneHasNoFigures()
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("leer.csv"));
    // The file holds the header line and no reading, so the store stays empty when the follower
    // opens it.
    QVERIFY(writeFile(log, QByteArray::fromStdString(logHeader())));
    ChangeStore store;
    std::ostringstream diagnostics;
    LogFollower follower(store, diagnostics);
    QVERIFY(follower.open(QFile::encodeName(log)));
    // With no reading in the store, the follower and not the store says where the axis ends.
    HistoryWindow window(store, [&follower] { return follower.end(); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Pressed twice, since a text that depended on the time of the key press could differ between
    // the two.
    for (int press = 0; press < 2; ++press) {
        // The message box of the round before was the active window, and the key needs this one to
        // be active again.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window.diagram(), Qt::Key_Z);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox *>()) && box->isVisible());
        QCOMPARE(box->windowTitle(), "Verlauf – Kennzahlen des Bereichs");
        QCOMPARE(box->text(), "Pin 10 ACK: keine Werte");
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!window.findChild<QMessageBox *>());
    }
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Pulszahlen"))->text(),
             "Pin 10 ACK: keine Werte");
}

// Presses in the middle of the traces, moves 100 pixels to the left and looks for the same instant
// at the new place.
void TestHistoryWindow::dragPans()
{
    Shown shown;
    // Zoomed in, because a view of the whole record would leave nothing to drag to.
    QTest::keyClick(&shown.diagram, Qt::Key_Plus);
    const QRect traces = shown.traces();
    const QPoint from = traces.center();
    const double instant = msecsOf(shown.window.timeAt(from.x()));
    QTest::mousePress(&shown.diagram, Qt::LeftButton, {}, from);
    // Written out by hand so that the left button counts as held during the move: a move event
    // names no button of its own, and the held ones go in the argument after it.
    QMouseEvent move(QEvent::MouseMove, from - QPoint(100, 0),
                     shown.diagram.mapToGlobal(from - QPoint(100, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&shown.diagram, &move);
    QTest::mouseRelease(&shown.diagram, Qt::LeftButton, {}, from - QPoint(100, 0));
    // What was under the pointer went with it, and a drag places no cursor.
    QVERIFY(qAbs(msecsOf(shown.window.timeAt(from.x() - 100)) - instant) < 1);
    // A press and release without the move would have set one, as clicksPlaceTheCursors shows.
    QVERIFY(!shown.diagram.measuring().cursor());
}

// Asks for the tooltip with an event of its own instead of resting the pointer, so the place is
// exact and no hover delay is involved.
void TestHistoryWindow::tooltipTellsTheState()
{
    Shown shown;
    const QRect traces = shown.traces();
    // Three quarters of 10 s is 7.5 s, well inside the stretch with value 64 and lamp 1.
    const QPoint late(traces.left() + traces.width() * 3 / 4, traces.center().y());
    QHelpEvent help(QEvent::ToolTip, late, shown.diagram.mapToGlobal(late));
    QApplication::sendEvent(&shown.diagram, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString text = QToolTip::text();
    // The line breaks around the texts make them match as whole lines, so "Wert 64" cannot be
    // found in a longer number. BUSY is high although 64 sets just bit 6, because the parallel
    // port's status register holds that pin inverted.
    for (const char *line : {"\nWert 64\n", "\nPin 10 ACK: hoch\n", "\nPin 11 BUSY: hoch\n",
                             "\nPin 15 ERROR: tief\n", "\nLampen: 1"})
        QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
    // 7.5 s lies in the middle of a second, so the small error of a pixel cannot tip the text,
    // which is compared to the second, into the next one.
    QVERIFY2(text.startsWith(QDateTime::fromMSecsSinceEpoch(msecsOf(shown.record.begin) + 7500)
                                 .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))),
             qPrintable(text));
}

// The record: 0 from its start, 64 (ACK high, lamp 1) from 5 s, to its end at 10 s.
void TestHistoryWindow::cursorStepsThroughARowByKeyboard()
{
    Shown shown;
    DiagramView &diagram = shown.diagram;
    // The steps below depend on the row chosen at the start: ACK changes at 5 s, where BUSY does
    // not change at all.
    QCOMPARE(diagram.measuring().row(), DiagramRows::FirstPin);
    QVERIFY(shown.status().startsWith("Kein Cursor"));

    // Without a cursor, the first step finds the first change in view: the record's start.
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin);
    QCOMPARE(shown.status(), shown.at(0) + " · Wert 0 · ACK tief · BUSY hoch · PAPER END tief · "
                                           "SELECT tief · ERROR tief · Lampen aus");
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin + 5000ms);
    QCOMPARE(shown.status(), shown.at(5000) + " · Wert 64 · ACK hoch · BUSY hoch · PAPER END tief "
                                              "· SELECT tief · ERROR tief · Lampen 1");
    // . and , step as Ctrl+Right and Ctrl+Left do; past the last change there is none.
    QTest::keyClick(&diagram, Qt::Key_Period);
    // The value does not change at 10 s, but the record ends there, and its end is a stop for the
    // cursor like its start. A further step leaves the cursor in place and says so in the figures.
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin + 10'000ms);
    QTest::keyClick(&diagram, Qt::Key_Period);
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin + 10'000ms);
    QVERIFY(shown.figures().contains("keine weitere Änderung in dieser Zeile"));
    QTest::keyClick(&diagram, Qt::Key_Comma);
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin + 5000ms);

    // A second cursor where the first is, then the first back: the time between.
    QTest::keyClick(&diagram, Qt::Key_Insert);
    // The second cursor stays at 5 s while the first goes back to 0 s. The 5 s between them are
    // one period of 0.2 Hz, shown as 200 mHz.
    QCOMPARE(diagram.measuring().secondCursor(), shown.record.begin + 5000ms);
    QTest::keyClick(&diagram, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin);
    QVERIFY2(shown.status().endsWith(" · Lampen aus · Δ 5,000 s · 200 mHz"),
             qPrintable(shown.status()));

    // By a pixel, and the view follows the cursor out of it.
    const RecordTime before = *diagram.measuring().cursor();
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ShiftModifier);
    const double msecsPerPixel = msecsOf(diagram.view().span() / diagram.traces().width());
    // A step by a pixel is rounded to whole milliseconds but is never less than one, or the cursor
    // would stand still when zoomed in far. With 10 s over 1000 pixels it would be 10 ms.
    QCOMPARE(msecsOf(*diagram.measuring().cursor() - before),
             std::max<qint64>(1, std::llround(msecsPerPixel)));
    // Four halvings leave 0.625 s in view. The step to the edge at 5 s must then end with that
    // instant inside the view.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&diagram, Qt::Key_Plus);
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin + 5000ms);
    QVERIFY(diagram.view().start() <= *diagram.measuring().cursor());
    QVERIFY(diagram.view().start() + diagram.view().span() >= *diagram.measuring().cursor());

    // Up and Down choose the row the cursor steps in: BUSY never changes.
    QTest::keyClick(&diagram, Qt::Key_Down);
    QCOMPARE(diagram.measuring().row(), DiagramRows::FirstPin + 1);
    // With no change in the BUSY row, the next stop to the left of 5 s is the record's start.
    QTest::keyClick(&diagram, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin);
    QTest::keyClick(&diagram, Qt::Key_Up);
    QTest::keyClick(&diagram, Qt::Key_Up);
    QTest::keyClick(&diagram, Qt::Key_Up);
    QCOMPARE(diagram.measuring().row(), DiagramRows::Value);

    // Today's keys still pan, and Escape takes the cursors away.
    const AxisPlace start = diagram.view().start();
    // Without a modifier the arrow moves the view and not the cursor.
    QTest::keyClick(&diagram, Qt::Key_Right);
    QVERIFY(diagram.view().start() > start);
    QTest::keyClick(&diagram, Qt::Key_Escape);
    QVERIFY(!diagram.measuring().cursor());
    QVERIFY(!diagram.measuring().secondCursor());
}

// A record of --ack-interrupt, whose times are to the microsecond: cursors on the edges of a
// pulse of 250 µs say so, and its clock times have six decimals.
void TestHistoryWindow::aPulseBelowAMillisecondIsMeasuredInMicroseconds()
{
    const RecordTime begin =
        atMsecs(QDateTime(QDate(2026, 12, 14), QTime(8, 15)).toMSecsSinceEpoch());
    ChangeStore store;
    store.keepAckInterrupts();
    // Chosen before the first reading is recorded; the cursor times below, at 40 and 290 µs past
    // the second, rely on it.
    store.keepMicroseconds();
    store.startRun();
    store.record(begin, ChangeStore::state(0, {}));
    // The pulse lasts from 40 to 290 µs past the fifth second, which is 250 µs, and one period of
    // that length is 4 kHz.
    store.record(begin + 5s + 40us, ChangeStore::state(64, LampSet(1)));
    store.record(begin + 5s + 290us, ChangeStore::state(0, {}));
    store.record(begin + 10s, ChangeStore::state(0, {}));
    HistoryWindow window{store, [&store] { return store.end(); }};
    window.show();
    window.showAll();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    DiagramView &diagram = window.diagram();
    const auto status = [&window] {
        return window.findChild<QLabel *>(QStringLiteral("Statuszeile"))->text();
    };

    // The first step finds the record's start, the second the rising edge.
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(diagram.measuring().cursor(), begin + 5s + 40us);
    QVERIFY2(status().startsWith("08:15:05.000040 · Wert 64 · ACK hoch"), qPrintable(status()));
    // The second cursor is left on the rising edge and the first goes on to the falling one, so
    // the distance shown is the pulse's length.
    QTest::keyClick(&diagram, Qt::Key_Insert);
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(diagram.measuring().cursor(), begin + 5s + 290us);
    QVERIFY2(status().startsWith("08:15:05.000290 · Wert 0 · ACK tief"), qPrintable(status()));
    QVERIFY2(status().endsWith(" · Lampen aus · Δ 250 µs · 4,00 kHz"), qPrintable(status()));
    const QString figures = window.findChild<QLabel *>(QStringLiteral("Pulszahlen"))->text();
    QVERIFY2(figures.contains("kürzester Puls 250 µs um 08:15:05.000040"), qPrintable(figures));
}

// Clicks at a quarter and at three quarters of the width, both in a lamp's row, so that the choice
// of the row can be told from the row a new window starts with.
void TestHistoryWindow::clicksPlaceTheCursors()
{
    Shown shown;
    DiagramView &diagram = shown.diagram;
    const QRect traces = shown.traces();
    const QRect lamp = TimingDiagram::rowRect(traces, DiagramRows::FirstLamp);
    const QPoint early(traces.left() + traces.width() / 4, lamp.center().y());
    QTest::mouseClick(&diagram, Qt::LeftButton, {}, early);
    QVERIFY(diagram.measuring().cursor());
    // The cursor sits on a whole millisecond while a pixel may lie between two, hence the
    // tolerance of one.
    QVERIFY(qAbs(msecsOf(AxisPlace(*diagram.measuring().cursor())) -
                 msecsOf(diagram.timeAt(early.x()))) <= 1);
    // The click chose the row under it.
    QCOMPARE(diagram.measuring().row(), DiagramRows::FirstLamp);
    const QPoint late(traces.left() + traces.width() * 3 / 4, lamp.center().y());
    // Shift sets the second cursor and leaves the first, so the status line now has a distance to
    // show.
    QTest::mouseClick(&diagram, Qt::LeftButton, Qt::ShiftModifier, late);
    QVERIFY(diagram.measuring().secondCursor());
    QVERIFY(qAbs(msecsOf(AxisPlace(*diagram.measuring().secondCursor())) -
                 msecsOf(diagram.timeAt(late.x()))) <= 1);
    QVERIFY(shown.status().contains(" · Δ "));
}

// A right click at a quarter of the width, on a lamp's row: Messen › Cursor setzen from that
// menu puts the cursor there and chooses the row, as a click does; from the menu bar it goes
// into the middle.
void TestHistoryWindow::contextMenuPutsTheCursorAtTheClick()
{
    Shown shown;
    const QRect traces = shown.traces();
    // Neither the row chosen at the start nor the first lamp, so a menu that ignored the click's
    // place would show.
    const int lamp = DiagramRows::FirstLamp + 1;
    const QPoint at(traces.left() + traces.width() / 4,
                    TimingDiagram::rowRect(traces, lamp).center().y());
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, shown.diagram.mapToGlobal(at));
    QApplication::sendEvent(&shown.diagram, &request);
    QMenu *menu = nullptr;
    // The menus of the menu bar hold a "Cursor setzen" too; looking at the window's direct
    // children alone finds the one opened by the click.
    QTRY_VERIFY((menu = shown.window.findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) &&
                menu->isVisible());
    QAction *place = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().remove(u'&') == QStringLiteral("Cursor setzen"))
            place = action;
    }
    QVERIFY(place);
    place->trigger();
    menu->close();
    // The time under the pixel is rounded to the nearest millisecond, as the cursor stands on
    // whole ones in this record.
    QCOMPARE(shown.diagram.measuring().cursor(),
             atMsecs(std::llround(msecsOf(shown.diagram.timeAt(at.x())))));
    QCOMPARE(shown.diagram.measuring().row(), lamp);
    // A quarter of the width is about 2.5 s away from the middle of the 10 s, so a distance of
    // more than one second shows that the click's place was used.
    QVERIFY(std::abs(msecsOf(AxisPlace(*shown.diagram.measuring().cursor())) -
                     msecsOf(shown.diagram.view().timeAt(0.5))) > 1000);
}

// Extends the record so that it holds exactly one whole high pulse, then checks the figures over
// the view, the search for the shortest pulse and the figures between two cursors.
void TestHistoryWindow::pulseFiguresAndJumps()
{
    Shown shown;
    DiagramView &diagram = shown.diagram;
    // ACK is now high from 5 s to 10.052 s in a record of 12 s: 5.052 of 12 is the 42,1 % expected
    // below.
    shown.record.store.record(shown.record.begin + 10'052ms, ChangeStore::state(0, {}));
    shown.record.store.record(shown.record.begin + 12'000ms, ChangeStore::state(0, {}));
    // The view was fitted to the record when it ended at 10 s, so it has to be fitted again.
    diagram.showAll();
    // Over the view: ACK rises at 5 s and falls at 10.052 s.
    QVERIFY2(shown.figures().startsWith("Pin 10 ACK von " + shown.at(0) + " bis " +
                                        shown.at(12'000) +
                                        " (12,000 s)\nFlanken: 1 steigend, 1 fallend"
                                        " · hoch 5,052 s (42,1 %), kürzester "
                                        "Puls 5,052 s um " +
                                        shown.at(5000)),
             qPrintable(shown.figures()));
    // K shows the shortest high pulse and keeps the figures of the stretch it was found in.
    QTest::keyClick(&diagram, Qt::Key_K);
    QVERIFY2(shown.figures().endsWith("\nkürzester Puls hoch: 5,052 s, von " + shown.at(5000) +
                                      " bis " + shown.at(10'052)),
             qPrintable(shown.figures()));
    QVERIFY(shown.figures().contains("bis " + shown.at(12'000) + " (12,000 s)"));
    // The found pulse is also marked in the diagram, from its rising edge on.
    QCOMPARE(diagram.marks().pulse->begin, shown.record.begin + 5000ms);
    // No low pulse lies whole within the record.
    QTest::keyClick(&diagram, Qt::Key_K, Qt::ShiftModifier);
    // ACK is low from 0 to 5 s and from 10.052 to 12 s. The first stretch has no falling edge at
    // its start and the second no rising edge at its end, so how long they lasted is not known.
    QVERIFY(shown.figures().endsWith("kürzester Puls tief: keiner ganz im Bereich"));

    // Between two cursors set on both edges: the pulse's length, and the figures of it alone.
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    // With no cursor set, a step goes to the first change in view. That is the edge at 5 s and not
    // the record's start, because K has brought the pulse into view.
    QCOMPARE(diagram.measuring().cursor(), shown.record.begin + 5000ms);
    // M sets the second cursor at the first, as Einfg does in the other tests; the next step moves
    // the first one on.
    QTest::keyClick(&diagram, Qt::Key_M);
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QVERIFY2(shown.status().endsWith(" · Δ 5,052 s · 198 mHz"), qPrintable(shown.status()));
    // Edges that lie exactly on the cursors are counted, and ACK is high for all of the time
    // between them.
    QVERIFY2(shown.figures().contains("Flanken: 1 steigend, 1 fallend · hoch 5,052 s (100,0 %)"),
             qPrintable(shown.figures()));
}

// Reads the window the way a screen reader does, through its accessible objects and the events
// sent for them.
void TestHistoryWindow::screenReaderHearsTheCursor()
{
    // Made before the window, so that events sent while the window is being set up are recorded
    // too.
    AccessibleEvents events;
    Shown shown;
    DiagramView &diagram = shown.diagram;
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(&diagram);
    QVERIFY(chart);
    QCOMPARE(chart->role(), QAccessible::Chart);
    QCOMPARE(chart->text(QAccessible::Name), "Zeitdiagramm");
    QVERIFY(chart->state().focusable);
    // Without a cursor there is no state to tell, so the description begins with the chosen row.
    QVERIFY(chart->text(QAccessible::Description).startsWith("Zeile Pin 10 ACK"));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&shown.window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), "Verlauf");

    // Each step is said: the row's own state first, then the status line.
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(chart->text(QAccessible::Description), "Pin 10 ACK hoch · " + shown.status());
    QCOMPARE(events.count(&diagram, QAccessible::DescriptionChanged), 3);
    QTest::keyClick(&diagram, Qt::Key_Down);
    // Going down a row changes the description without moving the cursor: the state now told first
    // is that of BUSY.
    QVERIFY(chart->text(QAccessible::Description).startsWith("Pin 11 BUSY hoch · "));

    // The status line is text of its own that changes with the cursor.
    auto *status = shown.window.findChild<QLabel *>(QStringLiteral("Statuszeile"));
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(status);
    // The label's accessible name is its text, so a reader can be sent to the status line as well
    // as to the diagram.
    QCOMPARE(line->text(QAccessible::Name), shown.status());
    QVERIFY(line->text(QAccessible::Name).startsWith(shown.at(5000) + " · Wert 64"));
    QTest::keyClick(&diagram, Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(line->text(QAccessible::Name).startsWith(shown.at(0) + " · Wert 0"));
    QVERIFY(events.count(status, QAccessible::NameChanged) > 0);
}

// Saves as a log and reads the file back with the program's own reader, so the check is on what
// was saved and not on how it is spelled.
void TestHistoryWindow::savesTheRangeInView()
{
    QTemporaryDir folder;
    Shown shown;
    const QString name = folder.filePath("bereich.csv");
    // The stretch is the view when Ctrl+S was pressed: readings that come while the dialog asks
    // do not move it.
    shown.saveAs(name, [&shown] {
        // A reading of 8 at 12 s, which would show up as another record or a later end if the
        // range were taken when the dialog closes.
        shown.record.store.record(shown.record.begin + 12'000ms, ChangeStore::state(8, {}));
        shown.window.recordChanged();
    });
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    LogReader reader;
    std::vector<LogRecord> records;
    const std::string saved = file.readAll().toStdString();
    // The last line has to be complete too, line break included.
    QVERIFY(saved.ends_with('\n'));
    reader.read(saved, records);
    reader.finish(records);
    QCOMPARE(reader.header(), LogReader::Header::Found);
    QCOMPARE(reader.skippedLines(), 0);
    // The start, the change at 5 s and a closing line: nothing of the reading at 12 s.
    QCOMPARE(records.size(), 3u);
    QCOMPARE(records[0], (LogRecord{shown.record.begin, std::uint8_t(0), LampSet()}));
    QCOMPARE(records[1], (LogRecord{shown.record.begin + 5s, std::uint8_t(64), LampSet(1)}));
    // The view ends at 10 s: the last line stands for the tick before.
    QCOMPARE(records[2], (LogRecord{shown.record.begin + 9900ms, std::uint8_t(64), LampSet(1)}));
}

// Saves the same view as a pixel picture and as a vector one and looks for the lit lamp's colour
// in both.
void TestHistoryWindow::savesPictures()
{
    QTemporaryDir folder;
    Shown shown;
    const QString png = folder.filePath("verlauf.png");
    shown.saveAs(png);
    QImage picture;
    // The file may exist before all of it is written, so loading is tried until it succeeds.
    QTRY_VERIFY(picture.load(png));
    QCOMPARE(picture.size(), shown.diagram.size());
    const QRect traces = shown.traces();
    const int lamp = TimingDiagram::rowRect(traces, DiagramRows::FirstLamp).center().y();
    const QColor lit = QColor::fromRgba(LampRed);
    // Lamp 1 is lit from 5 s: three quarters of the width is 7.5 s and shows its colour, a quarter
    // is 2.5 s and must not.
    QCOMPARE(picture.pixelColor(traces.left() + traces.width() * 3 / 4, lamp), lit);
    QVERIFY(picture.pixelColor(traces.left() + traces.width() / 4, lamp) != lit);

    const QString svg = folder.filePath("verlauf.svg");
    // Saved from the same window, so the helper has to find the new dialog and not the one used
    // before.
    shown.saveAs(svg);
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("<svg"));
    // SVG writes colours as text, so the lamp's red can be looked for as its #rrggbb name.
    QVERIFY(text.contains(lit.name().toLatin1()));
}

// The rows pair a chosen type with a typed name. An ending that names a known format wins over the
// chosen type and keeps its spelling; otherwise the type's ending is added.
void TestHistoryWindow::savesAsTheChosenType_data()
{
    QTest::addColumn<int>("typeSteps"); // Down in the type box, from "Protokoll (*.csv)"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("format");

    QTest::newRow("log, no ending") << 0 << "ohne"
                                    << "ohne.csv"
                                    << "csv";
    // The name ends in the letters "png" but has no dot before them, so it counts as having no
    // ending.
    QTest::newRow("picture, no ending") << 1 << "viapng"
                                        << "viapng.png"
                                        << "png";
    QTest::newRow("picture for a report, no ending") << 2 << "bericht"
                                                     << "bericht.svg"
                                                     << "svg";
    // The picture type chosen is PNG, but the typed ending decides, whatever its case: the content
    // must be SVG.
    QTest::newRow("picture type, .Svg typed") << 1 << "getippt.Svg"
                                              << "getippt.Svg"
                                              << "svg";
    QTest::newRow("log type, .PNG typed") << 0 << "getippt.PNG"
                                          << "getippt.PNG"
                                          << "png";
    // A dot in the name is no ending the formats know: the chosen type's ending follows it.
    QTest::newRow("log type, a dotted name") << 0 << "messung.2026-12-14"
                                             << "messung.2026-12-14.csv"
                                             << "csv";
    QTest::newRow("picture type, a dotted name") << 1 << "messung.2026-12-14"
                                                 << "messung.2026-12-14.png"
                                                 << "png";
    QTest::newRow("report type, a dotted name") << 2 << "messung.2026-12-14"
                                                << "messung.2026-12-14.svg"
                                                << "svg";
    QTest::newRow("dump type, a dotted name") << 3 << "messung.2026-12-14"
                                              << "messung.2026-12-14.vcd"
                                              << "vcd";
}

// Chooses the type in the dialog by keyboard, gives it a name and checks both the file's name and
// its content.
void TestHistoryWindow::savesAsTheChosenType()
{
    QFETCH(int, typeSteps);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, format);

    QTemporaryDir folder;
    Shown shown;
    QTest::keyClick(&shown.diagram, Qt::Key_S, Qt::ControlModifier);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = shown.asking()));
    // This is the name the box has inside Qt's own file dialog. It is found as long as that dialog
    // is used and not one drawn by the desktop.
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    // As a person chooses it: the keys of the type box, which has the focus then; the keys of
    // "Verlauf" do not reach into the dialog.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    types->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), types);
    for (int step = 0; step < typeSteps; ++step)
        QTest::keyClick(types, Qt::Key_Down);
    dialog->selectFile(folder.filePath(typed));
    QTest::keyClick(dialog, Qt::Key_Return);
    const QString name = folder.filePath(saved);
    QTRY_VERIFY(QFile::exists(name));
    // Exactly one file, so nothing was also written under the name as it was typed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{saved});

    // The ending alone would not show which writer was used, so the content is looked at as well.
    if (format == "png") {
        QCOMPARE(QImageReader(name).format(), "png");
    } else if (format == "svg") {
        QVERIFY(fileContents(name).contains("<svg"));
    } else if (format == "vcd") {
        QVERIFY(fileContents(name).startsWith("$date\n"));
    } else {
        LogReader reader;
        std::vector<LogRecord> records;
        reader.read(fileContents(name).toStdString(), records);
        QCOMPARE(reader.header(), LogReader::Header::Found);
    }
}

// The dialog asked about "messung.2026-12-14", which is not there; the file saved is another,
// and is replaced only when the user says so.
void TestHistoryWindow::anEndingAddedAsksBeforeReplacing()
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("messung.2026-12-14.csv"));
    // Both answers start from the same old file, written anew each time, and from a window of
    // their own.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QVERIFY(writeFile(saved, "vorher\n"));
        Shown shown;
        QTest::keyClick(&shown.diagram, Qt::Key_S, Qt::ControlModifier);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown.asking()));
        dialog->selectFile(folder.filePath(QStringLiteral("messung.2026-12-14")));
        QTest::keyClick(dialog, Qt::Key_Return);
        QMessageBox *box = nullptr;
        // This question belongs to the window and not to the file dialog, which has nothing to ask
        // about a name that does not exist.
        QTRY_VERIFY((box = shown.window.findChild<QMessageBox *>()) && box->isVisible());
        QCOMPARE(box->windowTitle(), "Speichern unter …");
        QCOMPARE(box->text(),
                 "„messung.2026-12-14.csv“ gibt es schon. Soll die Datei ersetzt werden?");
        box->button(answer)->click();
        QTRY_VERIFY(!shown.window.findChild<QMessageBox *>());
        // No must leave the old content as it was. After Yes the new content may take a moment to
        // arrive, so it is waited for.
        if (answer == QMessageBox::No)
            QCOMPARE(fileContents(saved), "vorher\n");
        else
            QTRY_VERIFY(fileContents(saved).startsWith(QByteArray::fromStdString(logHeader())));
    }
    // Neither answer left a file under the name without the ending.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("messung.2026-12-14.csv")});
}

void TestHistoryWindow::saveDialogStartsInTheWorkingFolder_data()
{
    QTest::addColumn<QByteArray>("folderName");
    QTest::addColumn<bool>("shown");

    // Both names are meant as "é" at the end: two bytes in UTF-8, one in Latin-1. The single byte
    // 0xE9 at the end of a name is not valid UTF-8.
    QTest::newRow("UTF-8 name") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("Latin-1 name") << QByteArray("caf\xe9") << false;
}

// Qt cannot show a folder whose name is not UTF-8: the dialog started in its parent and saved
// there.
void TestHistoryWindow::saveDialogStartsInTheWorkingFolder()
{
    QFETCH(QByteArray, folderName);
    QFETCH(bool, shown);

    QTemporaryDir parent;
    // Kept as bytes and passed to the system calls directly, since a QString could not carry the
    // Latin-1 byte through unchanged.
    const QByteArray folder = QFile::encodeName(parent.path()) + '/' + folderName;
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // The working folder belongs to the whole process, so the old one is kept to go back to.
    const QString previous = QDir::currentPath();
    QCOMPARE(::chdir(folder.constData()), 0);
    QTemporaryFile standardError;
    QVERIFY(standardError.open());
    // Standard error is redirected at its file descriptor, which catches the message however it is
    // written. The copy made here is what brings the old one back.
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(standardError.handle(), STDERR_FILENO);
    QString started;
    {
        // In a block of its own, so that the window and its dialog are gone before standard error
        // is put back.
        Shown window;
        QTest::keyClick(&window.diagram, Qt::Key_S, Qt::ControlModifier);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window.asking()));
        started = dialog->directory().absolutePath();
        dialog->reject();
    }
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    // The folder is left before it is removed, and all of this is done before the comparisons,
    // which would end the test at a mismatch.
    QDir::setCurrent(previous);
    ::rmdir(folder.constData());

    // The descriptor was duplicated from this file and shares its position, which stands after the
    // last byte written.
    QVERIFY(standardError.seek(0));
    const QByteArray said = standardError.readAll();
    // A name that can be shown must bring no message at all. Otherwise the dialog starts in the
    // home folder, and the message gives the folder's name in its original bytes.
    if (shown) {
        QCOMPARE(started, QFile::decodeName(folder));
        QCOMPARE(said, QByteArray());
    } else {
        QCOMPARE(started, QDir::homePath());
        QCOMPARE(said, "portlampen: the save dialog cannot show the working folder " + folder +
                           ", whose name is not UTF-8; it starts in the home folder\n");
    }
}

// Installs the German texts for Qt's own dialogs, reads the buttons of the save dialog and takes
// the texts out again.
void TestHistoryWindow::saveDialogSpeaksGerman()
{
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's German translations are not installed (qt6-translations-l10n)");
    // Has to come before the window is built, so that the dialog takes its button texts from the
    // translation.
    QVERIFY(speakGermanInQtDialogs(*qApp));
    QStringList buttons;
    {
        Shown shown;
        QTest::keyClick(&shown.diagram, Qt::Key_S, Qt::ControlModifier);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown.asking()));
        for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
            // The dialog also has buttons that are not on show; those are left out of the
            // comparison.
            if (button->isVisible())
                buttons << button->text().remove(QLatin1Char('&'));
        }
        dialog->reject();
    }
    // The translators would otherwise stay for the tests that follow. The loop runs over a list of
    // its own, so deleting them on the way does not disturb it.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // The order of the buttons depends on the platform's style, so they are compared sorted.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Abbrechen", "Speichern"}));
}

// Checks the names a German keyboard has for its keys as they appear in the dialog, after the help
// text has been laid out.
void TestHistoryWindow::keysAreListed()
{
    Shown shown;
    QTest::keyClick(&shown.diagram, Qt::Key_F1);
    QDialog *help = nullptr;
    QTRY_VERIFY((help = shown.window.findChild<QDialog *>(QStringLiteral("Tasten"))) &&
                help->isVisible());
    const QString listed = help->findChild<QTextBrowser *>()->toPlainText();
    // The arrows are not ASCII, so the texts are read as UTF-8 explicitly before they are looked
    // for.
    for (const char *key : {"Strg+S", "Strg+→", "Umschalt+→", "Einfg", "Esc", "Pos1", "Ende"})
        QVERIFY2(listed.contains(QString::fromUtf8(key)), key);
    // Enter in the list closes it.
    QTest::keyClick(help->findChild<QTextBrowser *>(), Qt::Key_Return);
    QTRY_VERIFY(!shown.window.findChild<QDialog *>(QStringLiteral("Tasten")));
}

void TestHistoryWindow::liveViewFollowsTheLog_data()
{
    // How many readings the log holds before it is followed; none leaves just the header.
    QTest::addColumn<int>("oldLines");

    // The log --log writes before "lesen" is first ticked.
    QTest::newRow("header only") << 0;
    QTest::newRow("last line an hour old") << 2;
}

// As --show-log does with a log that another portlampen writes: the view that shows the newest
// end moves on with every new line, whatever the log held at first.
void TestHistoryWindow::liveViewFollowsTheLog()
{
    QFETCH(int, oldLines);

    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("live.csv"));
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    QByteArray text = QByteArray::fromStdString(logHeader());
    // The old lines are 30 s apart from an hour ago on, with the values 0 and 1.
    for (int i = 0; i < oldLines; ++i)
        text += QByteArray::fromStdString(logLine(hourAgo.addSecs(30 * i), i, LampSet()));
    QVERIFY(writeFile(log, text));
    ChangeStore store;
    std::ostringstream diagnostics;
    LogFollower follower(store, diagnostics, std::chrono::milliseconds(10));
    QVERIFY(follower.open(QFile::encodeName(log)));
    HistoryWindow window(store, [&follower] { return follower.end(); });
    // The whole chain under test: a new line in the file makes the follower report growth, and
    // that moves the window's view.
    connect(&follower, &LogFollower::grown, &window, &HistoryWindow::recordChanged);
    // With an old last line there is a record to look at first, so all of it is shown. An empty
    // log has none and goes without this.
    if (follower.lastLineIsOld())
        window.showAll();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Begun after the window is on the screen, so lines appended below reach a view that has its
    // size.
    follower.startFollowing();

    // The axis is of the record, or of now while it is empty: never of 1970.
    const QRect traces = window.diagram().traces();
    // A little inside the right edge, where the axis shows its newest time.
    const QPoint right(traces.right() - 2, traces.center().y());
    QHelpEvent help(QEvent::ToolTip, right, window.diagram().mapToGlobal(right));
    QApplication::sendEvent(&window.diagram(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // The tooltip begins with the date, and dd.MM.yyyy is ten characters long.
    const QString day = QToolTip::text().left(10);
    // The log with old lines gives the day of an hour ago and the empty one today. These differ
    // shortly after midnight, so both are allowed.
    QVERIFY2(day == hourAgo.toString(QStringLiteral("dd.MM.yyyy")) ||
                 day == QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
             qPrintable(QToolTip::text()));
    // Put away so that it does not stay over the window for the rest of the test.
    QToolTip::hideText();

    const QDateTime now = QDateTime::currentDateTime();
    // The second line is stamped two seconds after the first and written at once: the view goes by
    // the time in the line and not by when it arrives.
    for (const auto &[at, value] : {std::pair(now, 5), std::pair(now.addMSecs(2000), 9)}) {
        QVERIFY(appendToFile(log, QByteArray::fromStdString(logLine(at, value, LampSet(1)))));
        // The view's right edge is the end of the new line's tick, to the pixel: the view moves
        // by whole pixels, so that what it showed is scrolled along.
        const double time = double(at.toMSecsSinceEpoch() + Tick.count());
        // How many milliseconds one pixel stands for: 10 ms if 10 s were drawn over 1000 pixels.
        // The right edge may lie up to that much past the line's end, but not before it.
        const double pixel = msecsOf(window.view().span() / window.diagram().traces().width());
        // A function, so that each new try reads the view as it is then.
        const auto rightEdge = [&window] {
            return msecsOf(window.view().start() + window.view().span());
        };
        QTRY_VERIFY2(rightEdge() >= time && rightEdge() < time + pixel,
                     qPrintable(QString::number(rightEdge() - time)));
        // Moving on must not end the following, or the second line would find the view standing
        // still.
        QVERIFY(window.view().following());
        QCOMPARE(ChangeStore::valueOf(store.stateAt(store.size() - 1)), value);
    }
    // The follower read the header and the lines without a complaint.
    QCOMPARE(diagnostics.str(), "");
}

void TestHistoryWindow::figuresCanBeSelectedWhereTheyStandStill_data()
{
    // The first two columns say what is done to a following view, the third whether the figures
    // may then be selected with the mouse.
    QTest::addColumn<bool>("panBack");
    QTest::addColumn<bool>("cursors");
    QTest::addColumn<bool>("selectable");

    // Taken anew at every move of the view: a selection would be lost at the next.
    QTest::newRow("following") << false << false << false;
    QTest::newRow("panned back") << true << false << true;
    QTest::newRow("following, between two cursors") << false << true << true;
}

// Brings the view into one of the three situations and reads from the label whether its text can
// be selected.
void TestHistoryWindow::figuresCanBeSelectedWhereTheyStandStill()
{
    QFETCH(bool, panBack);
    QFETCH(bool, cursors);
    QFETCH(bool, selectable);

    Shown shown;
    // Shown starts with all of the record in view, so following is switched on explicitly.
    shown.diagram.follow();
    // A negative distance goes back in time, which ends the following.
    if (panBack)
        shown.diagram.pan(-0.5);
    if (cursors) {
        // Both cursors lie inside the record. The figures are then those of the stretch between
        // them, which stays the same while the view moves on.
        shown.diagram.placeCursor(shown.record.begin + 2000ms);
        shown.diagram.placeSecondCursor(shown.record.begin + 6000ms);
    }
    // Setting cursors does not end the following; panning back does.
    QCOMPARE(shown.window.view().following(), !panBack);
    const auto *figures = shown.window.findChild<QLabel *>(QStringLiteral("Pulszahlen"));
    QCOMPARE(figures->textInteractionFlags(),
             selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // Makes sure there are real figures to select and not the text for a record without values.
    QVERIFY(figures->text().startsWith(QStringLiteral("Pin 10 ACK von ")));
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
