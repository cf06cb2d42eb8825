#include "measuring/measuring_state.h"
#include "record/diagram_rows.h"
#include "tests/support/record_table.h"

#include "vocabulary/tick.h"

#include <QDateTime>
#include <QtTest>

namespace {

using Extreme = MeasuringState::Extreme;
using namespace std::chrono_literals;

// A stretch between two milliseconds.
Stretch msecs(qint64 from, qint64 to)
{
    return {atMsecs(from), atMsecs(to)};
}

constexpr int Ack = DiagramRows::FirstPin;

// The value changes at 100, 150, 400 and 420: it holds 50, 250 and 20 ms between them.
const QString Pulses = QStringLiteral("0L 100H 150L 400H 420L 1000e");
const Stretch Whole = msecs(0, 1000);

QString pulseText(const std::optional<Pulse> &pulse)
{
    return pulse ? QStringLiteral("%1-%2").arg(msecsOf(pulse->begin)).arg(msecsOf(pulse->end))
                 : QString();
}

} // namespace

class TestMeasuringState : public QObject
{
    Q_OBJECT

private slots:
    void jumpsFindTheExtremes_data();
    void jumpsFindTheExtremes();
    void figuresKeepTheStretchOfAJump();
    void stepsFromTheViewsEdgeThenFromTheCursor();
    void textsSayWhatIsMeasured();
    void aLogWithoutGapsHasNoTimeWithoutAReading_data();
    void aLogWithoutGapsHasNoTimeWithoutAReading();
    void aClockSetBackMakesUpNoPulse();
    void anEmptyRecordHasNoFigures();
};

void TestMeasuringState::jumpsFindTheExtremes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("extreme");
    QTest::addColumn<Stretch>("view");
    QTest::addColumn<QString>("pulse");
    QTest::addColumn<QString>("found");

    QTest::newRow("shortest high") << Ack << int(Extreme::ShortestHigh) << Whole << "400-420"
                                   << "kürzester Puls hoch: 20 ms";
    QTest::newRow("longest low") << Ack << int(Extreme::LongestLow) << Whole << "150-400"
                                 << "längster Puls tief: 250 ms";
    QTest::newRow("no whole pulse in view")
        << Ack << int(Extreme::ShortestHigh) << msecs(120, 410) << ""
        << "kürzester Puls hoch: keiner ganz im Bereich";
    // The value row has no level: K and L measure the time between two changes of the value.
    QTest::newRow("value, shortest")
        << DiagramRows::Value << int(Extreme::ShortestHigh) << Whole << "400-420"
        << "kürzeste Zeit zwischen zwei Wertwechseln: 20 ms";
    QTest::newRow("value, longest, with Shift")
        << DiagramRows::Value << int(Extreme::LongestLow) << Whole << "150-400"
        << "längste Zeit zwischen zwei Wertwechseln: 250 ms";
    QTest::newRow("value, one change in view")
        << DiagramRows::Value << int(Extreme::ShortestLow) << msecs(50, 120) << ""
        << "kürzeste Zeit zwischen zwei Wertwechseln: keine ganz im Bereich";
}

void TestMeasuringState::jumpsFindTheExtremes()
{
    QFETCH(int, row);
    QFETCH(int, extreme);
    QFETCH(Stretch, view);
    QFETCH(QString, pulse);
    QFETCH(QString, found);

    const ChangeStore store = recordFromTable(Pulses);
    MeasuringState measuring(store);
    measuring.chooseRow(row);
    QCOMPARE(pulseText(measuring.jumpTo(Extreme(extreme), view)), pulse);
    QCOMPARE(pulseText(measuring.foundPulse()), pulse);
    QVERIFY2(measuring.found().startsWith(found), qPrintable(measuring.found()));
    QVERIFY(measuring.figuresText(view).endsWith(u'\n' + measuring.found()));
}

// After a jump the figures stay those of the stretch it was found in, though the view moves
// to show the pulse, until the view or a cursor is moved by hand.
void TestMeasuringState::figuresKeepTheStretchOfAJump()
{
    const ChangeStore store = recordFromTable(Pulses);
    MeasuringState measuring(store);
    QVERIFY(measuring.jumpTo(Extreme::LongestHigh, Whole));
    QCOMPARE(measuring.figuresStretch(msecs(90, 160)), Whole);
    QCOMPARE(measuring.figures(msecs(90, 160)).rising, 2);
    measuring.viewMoved();
    QCOMPARE(measuring.figuresStretch(msecs(90, 160)), (msecs(90, 160)));
    QVERIFY(measuring.found().isEmpty());
    QVERIFY(!measuring.foundPulse());

    // Two cursors make the stretch, in either order.
    measuring.placeCursor(atMsecs(420));
    measuring.placeSecondCursor(atMsecs(100));
    QCOMPARE(measuring.figuresStretch(Whole), (msecs(100, 420)));
    QCOMPARE(measuring.figures(Whole).falling, 2);
    measuring.removeCursors();
    QVERIFY(!measuring.cursor());
    QVERIFY(!measuring.secondCursor());
    QCOMPARE(measuring.figuresStretch(Whole), Whole);
}

void TestMeasuringState::stepsFromTheViewsEdgeThenFromTheCursor()
{
    const ChangeStore store = recordFromTable(Pulses);
    MeasuringState measuring(store);
    // Without a cursor, forward from the view's start and back from its end.
    QVERIFY(measuring.step(true, msecs(120, 500)));
    QCOMPARE(measuring.cursor(), atMsecs(150));
    QVERIFY(measuring.step(true, msecs(120, 500)));
    QCOMPARE(measuring.cursor(), atMsecs(400));
    measuring.removeCursors();
    QVERIFY(measuring.step(false, msecs(120, 410)));
    QCOMPARE(measuring.cursor(), atMsecs(400));
    QVERIFY(measuring.step(false, Whole));
    QVERIFY(measuring.step(false, Whole));
    QVERIFY(measuring.step(false, Whole));
    QCOMPARE(measuring.cursor(), atMsecs(0));
    QVERIFY(!measuring.step(false, Whole));
    QCOMPARE(measuring.cursor(), atMsecs(0));
    QCOMPARE(measuring.found(), "keine frühere Änderung in dieser Zeile");
    // BUSY never changes: from the record's start to its end.
    QVERIFY(measuring.chooseRow(Ack + 1));
    QVERIFY(!measuring.chooseRow(Ack + 1));
    QVERIFY(measuring.step(true, Whole));
    QCOMPARE(measuring.cursor(), atMsecs(1000));
}

void TestMeasuringState::textsSayWhatIsMeasured()
{
    const ChangeStore store = recordFromTable(Pulses);
    MeasuringState measuring(store);
    QVERIFY(measuring.statusLine().startsWith("Kein Cursor:"));
    QVERIFY2(measuring.spoken().startsWith("Zeile Pin 10 ACK · Kein Cursor:"),
             qPrintable(measuring.spoken()));
    measuring.placeCursor(atMsecs(120));
    measuring.placeSecondCursor(atMsecs(170));
    QVERIFY2(
        measuring.statusLine().endsWith(" · Wert 64 · ACK hoch · BUSY hoch · PAPER END tief · "
                                        "SELECT tief · ERROR tief · Lampen 1 · Δ 50 ms · 20,0 Hz"),
        qPrintable(measuring.statusLine()));
    QVERIFY2(measuring.spoken().startsWith("Pin 10 ACK hoch · "), qPrintable(measuring.spoken()));
    QVERIFY2(measuring.figuresText(Whole).contains(" (50 ms)\nFlanken: 0 steigend, 1 fallend"),
             qPrintable(measuring.figuresText(Whole)));
}

void TestMeasuringState::aLogWithoutGapsHasNoTimeWithoutAReading_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("figures");

    QTest::newRow("a pin") << Ack << "Flanken: 2 steigend, 2 fallend · hoch 70 ms (6,4 %)";
    QTest::newRow("the value") << DiagramRows::Value << "4 Wertwechsel";
}

// The whole of a log as --show-log shows it, to its last line's tick: all of it was read.
void TestMeasuringState::aLogWithoutGapsHasNoTimeWithoutAReading()
{
    QFETCH(int, row);
    QFETCH(QString, figures);

    const ChangeStore store = recordFromTable(Pulses);
    MeasuringState measuring(store);
    measuring.chooseRow(row);
    const QString text = measuring.figuresText(msecs(0, 1100));
    QVERIFY2(text.contains(" (1,100 s)\n" + figures), qPrintable(text));
    QVERIFY2(!text.contains("davon"), qPrintable(text));
}

// As a log read back shows it: ACK high at 10:00:02.000, then low at 09:59:59.000 after the
// clock was set back. How long it was high nobody knows.
void TestMeasuringState::aClockSetBackMakesUpNoPulse()
{
    const RecordTime ten =
        atMsecs(QDateTime(QDate(2026, 12, 14), QTime(10, 0)).toMSecsSinceEpoch());
    ChangeStore store;
    store.startRun();
    store.record(ten, ChangeStore::state(0, {}));
    store.record(ten + 2s, ChangeStore::state(64, {}));
    store.record(ten - 1s, ChangeStore::state(0, {}));
    store.record(ten + 1s, ChangeStore::state(0, {}));
    const Stretch whole{store.begin(), store.end() + Tick};
    MeasuringState measuring(store);
    QVERIFY(!measuring.jumpTo(Extreme::ShortestHigh, whole));
    QCOMPARE(measuring.found(), "kürzester Puls hoch: keiner ganz im Bereich");
    const QString text = measuring.figuresText(whole);
    // 2 s low, then 2 s low after the jump and the last reading's tick: 4,100 s known.
    QCOMPARE(text.section(u'\n', 0, 0),
             "Pin 10 ACK von 10:00:00.000 bis 10:00:01.100 (4,100 s); die Uhr wurde einmal "
             "zurückgestellt, die Zeit darüber ist unbekannt und nicht gezählt");
    QVERIFY2(text.contains("hoch 0 ms (0,0 %)"), qPrintable(text));
    QVERIFY2(text.contains("tief 4,100 s (100,0 %)"), qPrintable(text));
    QVERIFY2(text.contains("Flanken: 1 steigend, 1 fallend"), qPrintable(text));
}

// A log of its header alone, or "lesen" never ticked: the figures say there is nothing, the
// same at every look.
void TestMeasuringState::anEmptyRecordHasNoFigures()
{
    const ChangeStore store;
    MeasuringState measuring(store);
    const RecordTime now = nowToTheMillisecond();
    QCOMPARE(measuring.figuresText({now, now}), "Pin 10 ACK: keine Werte");
    measuring.chooseRow(DiagramRows::Value);
    QCOMPARE(measuring.figuresText({now + 1s, now + 1s}), "Wert: keine Werte");
    QVERIFY(!measuring.jumpTo(Extreme::LongestLow, {now, now}));
    QVERIFY2(measuring.figuresText({now, now}).startsWith("Wert: keine Werte\n"),
             qPrintable(measuring.figuresText({now, now})));
}

QTEST_GUILESS_MAIN(TestMeasuringState)
#include "tst_measuring_state.moc"
