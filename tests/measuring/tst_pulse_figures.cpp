#include "measuring/cursor_steps.h"
#include "measuring/pulse_figures.h"
#include "record/diagram_rows.h"
#include "tests/support/record_table.h"

#include <QtTest>

namespace {

constexpr int Ack = DiagramRows::FirstPin;
constexpr int Busy = DiagramRows::FirstPin + 1;
constexpr int PaperEnd = DiagramRows::FirstPin + 2;
constexpr int Lamp1 = DiagramRows::FirstLamp;

// "100-150", or "" for none.
QString pulseText(const std::optional<Pulse> &pulse)
{
    return pulse ? QStringLiteral("%1-%2").arg(msecsOf(pulse->begin)).arg(msecsOf(pulse->end))
                 : QString();
}

const QString Pulses = QStringLiteral("0L 100H 150L 400H 420L 1000e");
// The first run's last reading holds to 300; nothing is read from then to 400.
const QString Gap = QStringLiteral("0L 100H 200| 400H 450L 500H 600e");
const QString NoReadingSpan = QStringLiteral("0L 100H 200N 300H 350L 1000e");

} // namespace

class TestPulseFigures : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void aClockSetBack_data();
    void aClockSetBack();
    void wholeRecordOfManyChanges();
    void steps_data();
    void steps();
};

void TestPulseFigures::figures_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // rising, falling, changes, high, low, without a reading, not read
    QTest::addColumn<QList<int>>("counts");
    // shortest and longest high, shortest and longest low
    QTest::addColumn<QStringList>("pulses");

    QTest::newRow("two pulses, the whole record")
        << Pulses << Ack << 0 << 1000 << QList<int>{2, 2, 4, 70, 930, 0, 0}
        << QStringList{"400-420", "100-150", "150-400", "150-400"};
    QTest::newRow("a stretch cutting both high pulses")
        << Pulses << Ack << 120 << 410 << QList<int>{1, 1, 2, 40, 250, 0, 0}
        << QStringList{"", "", "150-400", "150-400"};
    QTest::newRow("a stretch without a change")
        << Pulses << Ack << 200 << 300 << QList<int>{0, 0, 0, 0, 100, 0, 0}
        << QStringList{"", "", "", ""};
    QTest::newRow("from edge to edge: both count, the pulse is whole")
        << Pulses << Ack << 100 << 150 << QList<int>{1, 1, 2, 50, 0, 0, 0}
        << QStringList{"100-150", "100-150", "", ""};
    QTest::newRow("the stretch turned round")
        << Pulses << Ack << 150 << 100 << QList<int>{1, 1, 2, 50, 0, 0, 0}
        << QStringList{"100-150", "100-150", "", ""};
    QTest::newRow("BUSY, inverted: high all along")
        << Pulses << Busy << 0 << 1000 << QList<int>{0, 0, 0, 1000, 0, 0, 0}
        << QStringList{"", "", "", ""};
    QTest::newRow("a lamp") << Pulses << Lamp1 << 0 << 1000 << QList<int>{2, 2, 4, 70, 930, 0, 0}
                            << QStringList{"400-420", "100-150", "150-400", "150-400"};
    QTest::newRow("the value: its changes")
        << Pulses << DiagramRows::Value << 0 << 1000 << QList<int>{0, 0, 4, 0, 0, 0, 0}
        << QStringList{"", "", "", ""};
    // No edge into a run: the pulses next to the gap have no known width.
    QTest::newRow("a gap between runs")
        << Gap << Ack << 0 << 600 << QList<int>{2, 1, 3, 350, 150, 0, 100}
        << QStringList{"", "", "450-500", "450-500"};
    QTest::newRow("a stretch inside the gap")
        << Gap << Ack << 320 << 380 << QList<int>{0, 0, 0, 0, 0, 0, 60}
        << QStringList{"", "", "", ""};
    QTest::newRow("a stretch from the gap on")
        << Gap << Ack << 350 << 600 << QList<int>{1, 1, 2, 150, 50, 0, 50}
        << QStringList{"", "", "450-500", "450-500"};
    // The last reading's tick is high where the diagram draws it high, and read.
    QTest::newRow("a log of one line")
        << QStringLiteral("0H") << Ack << 0 << 100 << QList<int>{0, 0, 0, 100, 0, 0, 0}
        << QStringList{"", "", "", ""};
    QTest::newRow("a view ending a tick after the last reading")
        << QStringLiteral("0L 1000H") << Ack << 900 << 1100 << QList<int>{1, 0, 1, 100, 100, 0, 0}
        << QStringList{"", "", "", ""};
    QTest::newRow("past the last reading's tick")
        << QStringLiteral("0H") << Ack << 0 << 300 << QList<int>{0, 0, 0, 100, 0, 0, 200}
        << QStringList{"", "", "", ""};
    // Neither high nor low without a reading, and no edge into or out of it.
    QTest::newRow("a span without a reading")
        << NoReadingSpan << Ack << 0 << 1000 << QList<int>{1, 1, 2, 150, 750, 100, 0}
        << QStringList{"", "", "", ""};
    QTest::newRow("a lamp across a span without a reading")
        << NoReadingSpan << Lamp1 << 0 << 1000 << QList<int>{1, 1, 2, 150, 750, 100, 0}
        << QStringList{"", "", "", ""};
    QTest::newRow("before the record")
        << Pulses << Ack << -500 << -100 << QList<int>{0, 0, 0, 0, 0, 0, 400}
        << QStringList{"", "", "", ""};
}

void TestPulseFigures::figures()
{
    QFETCH(QString, record);
    QFETCH(int, row);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, pulses);

    const ChangeStore store = recordFromTable(record);
    const PulseFigures figures = pulseFigures(store, row, atMsecs(from), atMsecs(to));
    QCOMPARE((QList<int>{int(figures.rising), int(figures.falling), int(figures.changes),
                         int(msecsOf(figures.highTime)), int(msecsOf(figures.lowTime)),
                         int(msecsOf(figures.unreadTime)), int(msecsOf(figures.gapTime))}),
             counts);
    QCOMPARE(figures.readTime + figures.unreadTime + figures.gapTime + figures.clockJumpTime,
             std::chrono::milliseconds(std::abs(to - from)));
    QCOMPARE((QStringList{pulseText(figures.shortestHigh), pulseText(figures.longestHigh),
                          pulseText(figures.shortestLow), pulseText(figures.longestLow)}),
             pulses);
}

void TestPulseFigures::aClockSetBack_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // rising, falling, high, low, jumps, time across them, not read
    QTest::addColumn<QList<int>>("counts");
    // shortest and longest high, shortest and longest low, then the value's holds
    QTest::addColumn<QStringList>("pulses");

    // The clock goes back from 100 to 50: the axis puts the reading at 50 a tick after the one
    // at 100, at 200, and how long ACK was high in between nobody knows.
    QTest::newRow("a pulse across the jump")
        << QStringLiteral("0L 100H 50L 300e") << 0 << 550 << QList<int>{1, 1, 0, 450, 1, 100, 0}
        << QStringList{"", "", "", "", "", ""};
    // From 150 back to 120, at 250 on the axis: 200 is at 330, 250 at 380, 300 at 430.
    const QString whole = QStringLiteral("0L 100H 150L 120L 200H 250L 300e");
    QTest::newRow("whole pulses on both sides count, the low across it not")
        << whole << 0 << 530 << QList<int>{2, 2, 100, 330, 1, 100, 0}
        << QStringList{"100-150", "100-150", "", "", "100-150", "100-150"};
    QTest::newRow("a stretch after the jump")
        << whole << 300 << 530 << QList<int>{1, 1, 50, 180, 0, 0, 0}
        << QStringList{"330-380", "330-380", "", "", "330-380", "330-380"};
    QTest::newRow("a stretch that ends in the tick across the jump")
        << whole << 0 << 200 << QList<int>{1, 1, 50, 100, 1, 50, 0}
        << QStringList{"100-150", "100-150", "", "", "100-150", "100-150"};
    // Set back while "lesen" was off: the gap holds the jump, and the last reading before it
    // its tick, as any run's last reading does.
    QTest::newRow("a jump between runs")
        << QStringLiteral("0L 100H 200| 150L 300H 400e") << 0 << 650
        << QList<int>{2, 0, 400, 250, 0, 0, 0} << QStringList{"", "", "", "", "", ""};
}

void TestPulseFigures::aClockSetBack()
{
    QFETCH(QString, record);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, pulses);

    const ChangeStore store = recordFromTable(record);
    const PulseFigures figures = pulseFigures(store, Ack, atMsecs(from), atMsecs(to));
    QCOMPARE((QList<int>{int(figures.rising), int(figures.falling), int(msecsOf(figures.highTime)),
                         int(msecsOf(figures.lowTime)), int(figures.clockJumps),
                         int(msecsOf(figures.clockJumpTime)), int(msecsOf(figures.gapTime))}),
             counts);
    QCOMPARE(figures.readTime + figures.unreadTime + figures.gapTime + figures.clockJumpTime,
             std::chrono::milliseconds(to - from));
    // The value's holds across the jump are of no known length either.
    const PulseFigures value = pulseFigures(store, DiagramRows::Value, atMsecs(from), atMsecs(to));
    QCOMPARE((QStringList{pulseText(figures.shortestHigh), pulseText(figures.longestHigh),
                          pulseText(figures.shortestLow), pulseText(figures.longestLow),
                          pulseText(value.shortestHold), pulseText(value.longestHold)}),
             pulses);
}

// Pulses of every width from 1 to 1,000 ms among many changes of other bits: the figures
// found by skipping blocks are those of the changes one by one.
void TestPulseFigures::wholeRecordOfManyChanges()
{
    ChangeStore store;
    store.startRun();
    std::int64_t time = 0;
    int expectedRising = 0;
    for (int width = 1000; width >= 1; --width) {
        // ACK high for width ms, then low for 2 ms, while bit 0 changes every millisecond.
        for (int ms = 0; ms < width + 2; ++ms, ++time)
            store.record(atMsecs(time), ChangeStore::State((ms < width ? 64 : 0) | (time & 1)));
        ++expectedRising;
    }
    store.record(atMsecs(time), 0);
    const PulseFigures figures = pulseFigures(store, Ack, store.begin(), store.end());
    // The first rise is the record's start: no edge.
    QCOMPARE(figures.rising, expectedRising - 1);
    QCOMPARE(figures.falling, expectedRising);
    QCOMPARE(msecsOf(figures.highTime), 1000 * 1001 / 2);
    QCOMPARE(msecsOf(figures.shortestHigh->width()), 1);
    QCOMPARE(msecsOf(figures.longestHigh->width()), 999);
    QCOMPARE(msecsOf(figures.shortestLow->width()), 2);
    QCOMPARE(msecsOf(figures.longestLow->width()), 2);
    QCOMPARE(msecsOf(figures.shortestHigh->begin), time - 3);
}

void TestPulseFigures::steps_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("forward"); // the steps from there on, to the end
    QTest::addColumn<QList<int>>("back");    // and back from there

    QTest::newRow("a pin's edges")
        << Pulses << Ack << 0 << QList<int>{100, 150, 400, 420, 1000} << QList<int>{};
    QTest::newRow("back from the end")
        << Pulses << Ack << 1000 << QList<int>{} << QList<int>{420, 400, 150, 100, 0};
    QTest::newRow("from between two edges")
        << Pulses << Ack << 200 << QList<int>{400, 420, 1000} << QList<int>{150, 100, 0};
    QTest::newRow("a pin that never changes: the record's ends")
        << Pulses << Busy << 500 << QList<int>{1000} << QList<int>{0};
    QTest::newRow("the value: any input") << Pulses << DiagramRows::Value << 120
                                          << QList<int>{150, 400, 420, 1000} << QList<int>{100, 0};
    QTest::newRow("a gap: where readings end and begin")
        << Gap << Busy << 0 << QList<int>{200, 400, 600} << QList<int>{};
    QTest::newRow("a span without a reading: its start and end")
        << NoReadingSpan << PaperEnd << 50 << QList<int>{200, 300, 1000} << QList<int>{0};
    QTest::newRow("a lamp lit on through a span without a reading")
        << NoReadingSpan << Lamp1 << 0 << QList<int>{100, 200, 300, 350, 1000} << QList<int>{};
    QTest::newRow("before the record")
        << Pulses << Ack << -50 << QList<int>{0, 100, 150, 400, 420, 1000} << QList<int>{};
}

void TestPulseFigures::steps()
{
    QFETCH(QString, record);
    QFETCH(int, row);
    QFETCH(int, from);
    QFETCH(QList<int>, forward);
    QFETCH(QList<int>, back);

    const ChangeStore store = recordFromTable(record);
    QList<int> found;
    for (std::optional<RecordTime> at = nextStep(store, row, atMsecs(from)); at;
         at = nextStep(store, row, *at))
        found << int(msecsOf(*at));
    QCOMPARE(found, forward);
    found.clear();
    for (std::optional<RecordTime> at = previousStep(store, row, atMsecs(from)); at;
         at = previousStep(store, row, *at))
        found << int(msecsOf(*at));
    QCOMPARE(found, back);
}

QTEST_APPLESS_MAIN(TestPulseFigures)
#include "tst_pulse_figures.moc"
