/*
 * Checks the German texts that StatusText makes of a record: durations, frequencies, the state at
 * a moment, the figures of a stretch and the counts of ACK interrupts. Stores come from
 * recordFromTable() or are filled by hand; pulseFigures() does the measuring, and StatusText puts
 * its result into words. Expected texts are compared to the letter, so decimal commas, grouping
 * points and kept zeros all count. Clock times are those of Berlin, which is why initTestCase()
 * sets the zone for the whole process.
 */
#include "measuring/pulse_figures.h"
#include "measuring/status_text.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "tests/support/record_table.h"

#include <QDateTime>
#include <QtTest>

#include <ctime>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// 10:04:12.345 on 14 December 2026 in Berlin.
const qint64 BeginMsecs =
    QDateTime::fromString(QStringLiteral("2026-12-14T10:04:12.345+01:00"), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
// Worked out before initTestCase() sets the zone, which does no harm: the text it is read from
// names its own offset.
const RecordTime Begin = atMsecs(BeginMsecs);

} // namespace

class TestStatusText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void duration_data();
    void duration();
    void deltaAndFrequency_data();
    void deltaAndFrequency();
    void toTheMicrosecond_data();
    void toTheMicrosecond();
    void stateAtACursor_data();
    void stateAtACursor();
    void figuresOfAStretch();
    void offsetWhereTheClockRepeats();
    void wakeUpsByTheInterrupt_data();
    void wakeUpsByTheInterrupt();
};

// Qt Test calls this before the first test. Without it the clock times in the expected texts would
// hold only on a machine set to Berlin's time; tzset() makes the C library take up the changed
// variable.
void TestStatusText::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestStatusText::duration_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0ll << "0 ms";
    QTest::newRow("milliseconds") << 52ll << "52 ms";
    // The last value given in milliseconds alone; from 1,000 ms on the unit is the second, with
    // three places.
    QTest::newRow("just under a second") << 999ll << "999 ms";
    QTest::newRow("seconds, decimal comma") << 1234ll << "1,234 s";
    QTest::newRow("whole seconds keep their places") << 5000ll << "5,000 s";
    // 123,456 ms are 2 × 60,000 and 3,456 over. Behind a larger unit the seconds are padded to two
    // digits: 03,456.
    QTest::newRow("minutes") << 123'456ll << "2 min 03,456 s";
    QTest::newRow("hours") << 3'723'456ll << "1 h 02 min 03,456 s";
    // Hours are the largest unit: 50 h stay 50 h and do not become 2 days and 2 h.
    QTest::newRow("days in hours") << 50 * 3'600'000ll << "50 h 00 min 00,000 s";
    QTest::newRow("thousands of hours, grouped")
        << 1'234 * 3'600'000ll << "1.234 h 00 min 00,000 s";
    QTest::newRow("negative") << -52ll << "-52 ms";
}

void TestStatusText::duration()
{
    QFETCH(qint64, msecs);
    QFETCH(QString, text);
    QCOMPARE(StatusText::duration(milliseconds(msecs)), text);
}

// The frequency is one over the distance, to three significant digits, with the unit chosen to
// suit: 1,000 / 52 ms is 19.23, shown as 19,2 Hz.
void TestStatusText::deltaAndFrequency_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<QString>("text");

    QTest::newRow("52 ms") << 1000ll << 1052ll << "Δ 52 ms · 19,2 Hz";
    // The distance has no sign, so it does not matter which cursor comes first.
    QTest::newRow("either order") << 1052ll << 1000ll << "Δ 52 ms · 19,2 Hz";
    QTest::newRow("one millisecond: kHz") << 0ll << 1ll << "Δ 1 ms · 1,00 kHz";
    QTest::newRow("three digits") << 0ll << 8ll << "Δ 8 ms · 125 Hz";
    QTest::newRow("a second") << 0ll << 1000ll << "Δ 1,000 s · 1,00 Hz";
    // 1 / 60 s is 0.01667 Hz, too small to read well in Hz, hence 16,7 mHz.
    QTest::newRow("a minute: mHz") << 0ll << 60'000ll << "Δ 1 min 00,000 s · 16,7 mHz";
    // A week is 604,800 s, or 168 h; one over it is 1.653 millionths of a hertz.
    QTest::newRow("a week: µHz") << 0ll << 7 * 86'400'000ll << "Δ 168 h 00 min 00,000 s · 1,65 µHz";
    // Zero has no period, so no frequency.
    QTest::newRow("zero") << 500ll << 500ll << "Δ 0 ms";
}

void TestStatusText::deltaAndFrequency()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(QString, text);
    QCOMPARE(StatusText::delta(atMsecs(a), atMsecs(b)), text);
}

void TestStatusText::toTheMicrosecond_data()
{
    QTest::addColumn<qint64>("usecs");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("delta");

    QTest::newRow("one microsecond") << 1ll << "1 µs"
                                     << "Δ 1 µs · 1,00 MHz";
    QTest::newRow("below a millisecond") << 250ll << "250 µs"
                                         << "Δ 250 µs · 4,00 kHz";
    // One over 999 µs is 1,001 Hz, which three digits round to 1,00 kHz, the same as for the full
    // millisecond in the next row.
    QTest::newRow("just under a millisecond") << 999ll << "999 µs"
                                              << "Δ 999 µs · 1,00 kHz";
    QTest::newRow("a millisecond") << 1000ll << "1 ms"
                                   << "Δ 1 ms · 1,00 kHz";
    // The 345 µs show in the frequency too: 19,1 Hz, where 52 ms alone give 19,2 Hz.
    QTest::newRow("microseconds past milliseconds") << 52'345ll << "52,345 ms"
                                                    << "Δ 52,345 ms · 19,1 Hz";
    // The 5 µs must be written as 005: "52,5 ms" would be another time.
    QTest::newRow("they keep their places") << 52'005ll << "52,005 ms"
                                            << "Δ 52,005 ms · 19,2 Hz";
    // From a second on there are six places instead of three when the time is no whole number of
    // milliseconds.
    QTest::newRow("seconds") << 1'234'567ll << "1,234567 s"
                             << "Δ 1,234567 s · 810 mHz";
    QTest::newRow("minutes") << 123'456'789ll << "2 min 03,456789 s"
                             << "Δ 2 min 03,456789 s · 8,10 mHz";
}

// A record of times to the microsecond (--ack-interrupt) is measured to the microsecond: below a
// millisecond in µs, above it with the microseconds after the milliseconds.
void TestStatusText::toTheMicrosecond()
{
    QFETCH(qint64, usecs);
    QFETCH(QString, duration);
    QFETCH(QString, delta);

    QCOMPARE(StatusText::duration(std::chrono::microseconds(usecs)), duration);
    // The unit goes by the size without the sign: -250 µs reads as 250 µs with a minus before it.
    QCOMPARE(StatusText::duration(-std::chrono::microseconds(usecs)), u'-' + duration);
    // The later time is given first here, so this covers the reversed order as well.
    QCOMPARE(StatusText::delta(Begin + std::chrono::microseconds(usecs), Begin), delta);
}

void TestStatusText::stateAtACursor_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ackRow");
    QTest::addColumn<QString>("lampRow");
    QTest::addColumn<QString>("tooltipLines");

    // In ms after Begin: low from 0, high from 100, the run's last reading at 200, nothing read
    // until 400, a read without an answer from 400, high again from 500, the end at 600.
    const QString record = QStringLiteral("0L 100H 200| 400N 500H 600e");
    // BUSY is inverted, so it reads high though the value is 0.
    QTest::newRow("low") << record << 50
                         << "10:04:12.395 · Wert 0 · ACK tief · BUSY hoch · PAPER END tief · "
                            "SELECT tief · ERROR tief · Lampen aus"
                         << "Pin 10 ACK tief"
                         << "Lampe 1 aus"
                         << "Wert 0|Pin 10 ACK: tief|Pin 11 BUSY: hoch|Pin 12 PAPER END: tief|"
                            "Pin 13 SELECT: tief|Pin 15 ERROR: tief|Lampen: keine";
    // A change belongs to the moment it happens: at exactly 100 ACK is high already.
    QTest::newRow("high, on its edge")
        << record << 100
        << "10:04:12.445 · Wert 64 · ACK hoch · BUSY hoch · PAPER END tief · SELECT tief · "
           "ERROR tief · Lampen 1"
        << "Pin 10 ACK hoch"
        << "Lampe 1 an"
        << "Wert 64|Pin 10 ACK: hoch|Pin 11 BUSY: hoch|Pin 12 PAPER END: tief|Pin 13 SELECT: "
           "tief|Pin 15 ERROR: tief|Lampen: 1";
    // The run's last reading is at 200 and holds for a tick of 100 ms, so 250 still has a state.
    QTest::newRow("the last reading of a run, in its tick")
        << record << 250
        << "10:04:12.595 · Wert 64 · ACK hoch · BUSY hoch · PAPER END tief · SELECT tief · "
           "ERROR tief · Lampen 1"
        << "Pin 10 ACK hoch"
        << "Lampe 1 an"
        << "Wert 64|Pin 10 ACK: hoch|Pin 11 BUSY: hoch|Pin 12 PAPER END: tief|Pin 13 SELECT: "
           "tief|Pin 15 ERROR: tief|Lampen: 1";
    // 350 lies past that tick, which ends at 300, and before the next run at 400.
    QTest::newRow("a gap") << record << 350 << "10:04:12.695 · keine Werte"
                           << "Pin 10 ACK keine Werte"
                           << "Lampe 1 keine Werte"
                           << "keine Werte";
    // The lamps are known even when the port gives no answer, so they keep their state while the
    // pins have none.
    QTest::newRow("no reading") << record << 450
                                << "10:04:12.795 · keine Antwort vom Port · Lampen 1"
                                << "Pin 10 ACK keine Antwort vom Port"
                                << "Lampe 1 an"
                                << "keine Antwort vom Port|Lampen: 1";
}

void TestStatusText::stateAtACursor()
{
    QFETCH(QString, record);
    QFETCH(int, at);
    QFETCH(QString, text);
    QFETCH(QString, ackRow);
    QFETCH(QString, lampRow);
    QFETCH(QString, tooltipLines);

    // Shifted so that the table's 0 falls on Begin; 50 then reads as 12.345 + 0.050 = 12.395 s.
    const ChangeStore shifted = recordFromTable(record, BeginMsecs);
    const RecordTime time = Begin + milliseconds(at);
    QCOMPARE(StatusText::clock(shifted, time, false) + QStringLiteral(" · ") +
                 StatusText::state(shifted, time),
             text);
    QCOMPARE(StatusText::rowState(shifted, DiagramRows::FirstPin, time), ackRow);
    QCOMPARE(StatusText::rowState(shifted, DiagramRows::FirstLamp, time), lampRow);
    // With true the clock puts the date before the time.
    QVERIFY(StatusText::clock(shifted, time, true).startsWith("14.12.2026 10:04:12."));
    // The pointer's tooltip says the same below its time, a line each.
    const QStringList tip = StatusText::tooltip(shifted, time).split(u'\n');
    // The first line is the time with its date; the others are joined with "|" to fit the one
    // string of the data row.
    QCOMPARE(tip.first(), StatusText::clock(shifted, time, true));
    QCOMPARE(tip.mid(1).join(u'|'), tooltipLines);
}

void TestStatusText::figuresOfAStretch()
{
    ChangeStore store;
    store.startRun();
    // ACK: low, high for 52 ms, low for 248 ms, high for 20 ms, low to the end of a second.
    for (const auto &[at, value] : {std::pair{0, 0}, {100, 64}, {152, 0}, {400, 64}, {420, 0}})
        store.record(Begin + milliseconds(at), ChangeStore::state(value, {}));
    store.record(Begin + 1000ms, ChangeStore::state(0, {}));
    const PulseFigures figures = pulseFigures(store, DiagramRows::FirstPin, Begin, Begin + 1000ms);
    // High is 52 + 20 = 72 ms of 1,000, low 100 + 248 + 580 = 928 ms. The first and the last low
    // touch the ends of the stretch, so their full width is unknown and they are no pulses: the
    // 248 ms between the two highs are both the shortest and the longest.
    QCOMPARE(
        StatusText::figures(store, DiagramRows::FirstPin, Begin, Begin + 1000ms, figures, false),
        "Pin 10 ACK von 10:04:12.345 bis 10:04:13.345 (1,000 s)\n"
        "Flanken: 2 steigend, 2 fallend · hoch 72 ms (7,2 %), kürzester Puls 20 ms um "
        "10:04:12.745, längster 52 ms um 10:04:12.445 · tief 928 ms (92,8 %), kürzester "
        "Puls 248 ms um 10:04:12.497, längster 248 ms um 10:04:12.497");
    // The optional may be dereferenced because the high from 400 to 420 lies whole within the
    // stretch.
    QCOMPARE(StatusText::pulse(store, "kürzester Puls hoch", *figures.shortestHigh, false),
             "kürzester Puls hoch: 20 ms, von 10:04:12.745 bis 10:04:12.765");
    // The last reading holds for its tick; a stretch that reaches past it says how much of it
    // nothing was read, and a read that gave nothing is said apart.
    const PulseFigures longer = pulseFigures(store, DiagramRows::Value, Begin, Begin + 1500ms);
    // The reading at 1,000 holds to 1,100; from there to 1,500 nothing was read, which makes the
    // 400 ms.
    QCOMPARE(StatusText::figures(store, DiagramRows::Value, Begin, Begin + 1500ms, longer, false),
             "Wert von 10:04:12.345 bis 10:04:13.845 (1,500 s), davon nicht gelesen 400 ms\n"
             "4 Wertwechsel");
    // Recorded where the last tick ends, so no gap is left before it. The port gives no answer
    // from 1,100 to 1,600, and the reading at 1,600 holds to 1,700, the end of the stretch: 500 ms
    // without a value, none unread. The steps into and out of that span are no changes of the
    // value, so there are still four.
    store.record(Begin + 1100ms, ChangeStore::noReading({}));
    store.record(Begin + 1600ms, ChangeStore::state(0, {}));
    const PulseFigures unread = pulseFigures(store, DiagramRows::Value, Begin, Begin + 1700ms);
    QCOMPARE(StatusText::figures(store, DiagramRows::Value, Begin, Begin + 1700ms, unread, false),
             "Wert von 10:04:12.345 bis 10:04:14.045 (1,700 s), davon ohne Messwert 500 ms\n"
             "4 Wertwechsel");
}

// The first number is the sum of the counts, the one in brackets how many times the program was
// woken: one wake-up can stand for several interrupts.
void TestStatusText::wakeUpsByTheInterrupt_data()
{
    QTest::addColumn<int>("fromMsecs");
    QTest::addColumn<int>("toMsecs");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("figures"); // the last of the ACK row's figures

    // Only the wake-up at 100 lies between 95 and 105, and its count is 2.
    QTest::newRow("one") << 95 << 105 << "ACK-Interrupts: 2 um 14.12.2026 10:04:12.445"
                         << "ACK-Interrupts: 2 (einmal geweckt)";
    // The marks at 100 and 120 lie exactly on the ends and both belong to the stretch: 2 + 1 = 3.
    QTest::newRow("several, both ends counted")
        << 100 << 120
        << "ACK-Interrupts: 3 (2-mal geweckt) von 14.12.2026 10:04:12.445 bis "
           "14.12.2026 10:04:12.465"
        << "ACK-Interrupts: 3 (2-mal geweckt)";
    // 2 + 1 + 1,000 in three wake-ups. The times named are those of the first and last wake-up,
    // 100 and 500, not the ends of the stretch.
    QTest::newRow("a thousand and more")
        << 0 << 1000
        << "ACK-Interrupts: 1.003 (3-mal geweckt) von 14.12.2026 10:04:12.445 bis 14.12.2026 "
           "10:04:12.845"
        << "ACK-Interrupts: 1.003 (3-mal geweckt)";
    // Between the two marks the tooltip has nothing to add and stays empty, while the figures say
    // 0.
    QTest::newRow("none there") << 101 << 119 << ""
                                << "ACK-Interrupts: 0";
}

// The counts as the kernel gave them: in the tooltip of the pixels under the pointer, and among
// the figures of pin 10 ACK, whose edge raises the interrupt.
void TestStatusText::wakeUpsByTheInterrupt()
{
    QFETCH(int, fromMsecs);
    QFETCH(int, toMsecs);
    QFETCH(QString, tooltip);
    QFETCH(QString, figures);
    const RecordTime from = Begin + milliseconds(fromMsecs);
    const RecordTime to = Begin + milliseconds(toMsecs);
    // An "i" entry is a wake-up at that time with its count: 100i2 is two interrupts at 100 ms.
    const ChangeStore store =
        recordFromTable(QStringLiteral("0L 100H 100i2 120i1 150L 500i1000 1000e"), BeginMsecs);

    QCOMPARE(StatusText::ackInterrupts(store, from, to, true), tooltip);
    const PulseFigures pulses = pulseFigures(store, DiagramRows::FirstPin, from, to);
    // The interrupts come last among the figures, so the part after the last separator is enough.
    QCOMPARE(StatusText::figures(store, DiagramRows::FirstPin, from, to, pulses, false)
                 .section(QStringLiteral(" · "), -1),
             figures);
    // Of the other rows, none.
    QVERIFY(!StatusText::figures(
                 store, DiagramRows::FirstPin + 1, Begin, Begin + 1000ms,
                 pulseFigures(store, DiagramRows::FirstPin + 1, Begin, Begin + 1000ms), false)
                 .contains("Interrupt"));
}

// Summer time ends at 03:00 and the clock reads 02:00 again: a pulse from 02:59:59.500 to 02:00
// lasts half a second, and the offsets say so.
void TestStatusText::offsetWhereTheClockRepeats()
{
    // 03:00 at +02:00 is the moment the clock goes back, so it is shown as 02:00 at +01:00. The
    // hour before it and the hour after it both read 02:00 to 02:59.
    const RecordTime back = atMsecs(
        QDateTime::fromString(QStringLiteral("2026-10-25T03:00:00.000+02:00"), Qt::ISODateWithMs)
            .toMSecsSinceEpoch());
    ChangeStore store;
    store.startRun();
    store.record(back - 1h, ChangeStore::state(0, {}));
    store.record(back - 500ms, ChangeStore::state(64, {}));
    store.record(back, ChangeStore::state(0, {}));
    store.record(back + 1h, ChangeStore::state(0, {}));
    const PulseFigures figures =
        pulseFigures(store, DiagramRows::FirstPin, store.begin(), store.end());
    // Without the offsets the pulse would seem to end almost an hour before it began.
    QCOMPARE(StatusText::pulse(store, "kürzester Puls hoch", *figures.shortestHigh, false),
             "kürzester Puls hoch: 500 ms, von 02:59:59.500 +02:00 bis 02:00:00.000 +01:00");
    // Times that come once keep their short form.
    QCOMPARE(StatusText::clock(store, back + 1h, false), "03:00:00.000");
    // One millisecond before the first 02:00, so the time comes once and needs no offset.
    QCOMPARE(StatusText::clock(store, back - 3'600'001ms, true), "25.10.2026 01:59:59.999");
    // The same clock time returns an hour later, at back itself, so the offset has to tell the two
    // apart.
    QCOMPARE(StatusText::clock(store, back - 1h, true), "25.10.2026 02:00:00.000 +02:00");
    QVERIFY(StatusText::tooltip(store, back + 1s).startsWith("25.10.2026 02:00:01.000 +01:00\n"));
}

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_status_text.moc"
