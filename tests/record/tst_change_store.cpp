#include "history_view/pixel_columns.h"
#include "record/change_store.h"
#include "tests/support/record_times.h"
#include "vocabulary/tick.h"

#include <QtTest>

namespace {

using State = ChangeStore::State;
using namespace std::chrono_literals;

// Times in seconds, for short tables.
RecordTime s(double seconds)
{
    return atMsecs(qint64(seconds * 1000));
}

QList<RecordTime> times(const ChangeStore &store)
{
    QList<RecordTime> all;
    for (std::size_t i = 0; i < store.size(); ++i)
        all << store.time(i);
    return all;
}

} // namespace

class TestChangeStore : public QObject
{
    Q_OBJECT

private slots:
    void keepsChangesOnly();
    void dropsTheOldestFirst();
    void clockSetBackGoesOnInOrder();
    void gapsBetweenRuns();
    void findsTheFirstChangeFrom_data();
    void findsTheFirstChangeFrom();
    void statePacksValueAndLamps();
    void findsChangesOfSomeBits_data();
    void findsChangesOfSomeBits();
    void pixelColumns_data();
    void pixelColumns();
    void keepsTheWakeUpsByTheInterrupt();
};

void TestChangeStore::keepsChangesOnly()
{
    ChangeStore store;
    store.startRun();
    for (const auto &[time, value] : {std::pair{s(1), 5}, {s(1.1), 5}, {s(1.2), 6}, {s(1.3), 6}})
        store.record(time, ChangeStore::state(value, {}));
    QCOMPARE(times(store), (QList<RecordTime>{s(1), s(1.2)}));
    QCOMPARE(store.end(), s(1.3));
    // A new run stores its first reading even when nothing changed.
    store.startRun();
    store.record(s(5), ChangeStore::state(6, {}));
    QCOMPARE(times(store), (QList<RecordTime>{s(1), s(1.2), s(5)}));
    QCOMPARE(store.runs().size(), 2u);
}

void TestChangeStore::dropsTheOldestFirst()
{
    ChangeStore store(16);
    store.startRun();
    for (int i = 0; i < 40; ++i)
        store.record(s(i), State(i));
    QVERIFY(store.size() <= 16);
    QVERIFY(store.size() >= 14);
    // The newest are all there, in order.
    QCOMPARE(store.time(store.size() - 1), s(39));
    for (std::size_t i = 0; i < store.size(); ++i)
        QCOMPARE(store.stateAt(i), State(40 - store.size() + i));
    QCOMPARE(store.begin(), store.time(0));
    QCOMPARE(store.runs().front().begin, store.time(0));
    QVERIFY(!store.covered(store.time(0) - 1ms));
    QVERIFY(store.covered(store.time(0)));

    // The sums of the blocks are made anew for the changes kept: bit 0 changes only at the
    // 1,500th reading.
    ChangeStore large(1000);
    large.startRun();
    for (int i = 0; i < 2000; ++i)
        large.record(s(i), State((i >= 1500) | ((i % 2) << 1)));
    const std::size_t flip = large.firstFrom(s(1500));
    QCOMPARE(large.nextChangeOf(1, 0), flip);
    QCOMPARE(large.previousChangeOf(1, large.size()), flip);
    QCOMPARE(large.changedWithin(0, flip - 1), State(2));
    QCOMPARE(large.changedWithin(0, large.size() - 1), State(3));
}

void TestChangeStore::clockSetBackGoesOnInOrder()
{
    ChangeStore store;
    store.startRun();
    store.record(s(100), 1);
    store.record(s(101), 2);
    // Set back by a minute.
    store.record(s(41.5), 3);
    store.record(s(42), 4);
    // The state read last before the jump keeps a tick of its own.
    QCOMPARE(times(store), (QList<RecordTime>{s(100), s(101), s(101.1), s(101.6)}));
    QCOMPARE(store.clockJumps().size(), 1u);
    QCOMPARE(store.clockJumps()[0].at, s(101.1));
    QCOMPARE(store.clockTime(s(100.5)), s(100.5));
    QCOMPARE(store.clockTime(s(101.6)), s(42));
    QCOMPARE(store.axisTime(s(43)), s(102.6));

    // Set back while "lesen" was off: the run before ends with its last reading, the next
    // begins a tick after it, and no change of the one runs into the other.
    store.startRun();
    store.record(s(30), 5);
    QCOMPARE(store.runs().size(), 2u);
    QCOMPARE(store.runs()[0].end, s(101.6));
    QCOMPARE(store.runs()[1].begin, s(101.7));
    QCOMPARE(store.clockJumps().back().at, s(101.7));
    QCOMPARE(store.clockTime(s(101.7)), s(30));
}

void TestChangeStore::gapsBetweenRuns()
{
    ChangeStore store;
    store.startRun();
    store.record(s(10), 1);
    store.record(s(12), 1);
    store.startRun();
    store.record(s(20), 1);
    store.record(s(21), 2);
    QVERIFY(!store.covered(s(9)));
    QVERIFY(store.covered(s(10)));
    QVERIFY(store.covered(s(12)));
    QVERIFY(!store.covered(s(15)));
    QVERIFY(store.covered(s(20.5)));
    QVERIFY(!store.covered(s(22)));
}

void TestChangeStore::findsTheFirstChangeFrom_data()
{
    QTest::addColumn<RecordTime>("time");
    QTest::addColumn<int>("index");

    QTest::newRow("before all") << s(0) << 0;
    QTest::newRow("at the first") << s(1) << 0;
    QTest::newRow("between") << s(1.5) << 1;
    QTest::newRow("at a later one") << s(3) << 2;
    QTest::newRow("after all") << s(9) << 4;
}

void TestChangeStore::findsTheFirstChangeFrom()
{
    QFETCH(RecordTime, time);
    QFETCH(int, index);

    ChangeStore store;
    store.startRun();
    for (int i = 1; i <= 4; ++i)
        store.record(s(i), State(i));
    QCOMPARE(int(store.firstFrom(time)), index);
}

void TestChangeStore::statePacksValueAndLamps()
{
    for (int value : {0, 1, 128, 255}) {
        for (unsigned long lit = 0; lit < 32; ++lit) {
            const State state = ChangeStore::state(value, LampSet(lit));
            QCOMPARE(ChangeStore::valueOf(state), value);
            QCOMPARE(ChangeStore::litOf(state), LampSet(lit));
            QVERIFY(ChangeStore::isReading(state));
        }
    }
    for (unsigned long lit = 0; lit < 32; ++lit) {
        const State none = ChangeStore::noReading(LampSet(lit));
        QVERIFY(!ChangeStore::isReading(none));
        QCOMPARE(ChangeStore::valueOf(none), 0);
        QCOMPARE(ChangeStore::litOf(none), LampSet(lit));
        // Never the same as a read of 255 that lights the same lamps.
        QVERIFY(none != ChangeStore::state(255, LampSet(lit)));
    }
}

// Changes of one bit among many of others, across the blocks the store sums them up in.
void TestChangeStore::findsChangesOfSomeBits_data()
{
    QTest::addColumn<QList<int>>("flips"); // where bit 0 changes; bit 1 changes everywhere else
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("previous");

    const int none = 1000; // the store's size
    QTest::newRow("none at all") << QList<int>{} << 0 << none << none << none;
    QTest::newRow("one, far on") << QList<int>{700} << 1 << 700 << none << 700;
    QTest::newRow("at a block's start") << QList<int>{128} << 5 << 128 << 500 << 128;
    QTest::newRow("at a block's end") << QList<int>{127} << 5 << 127 << 128 << 127;
    QTest::newRow("from it") << QList<int>{300, 900} << 300 << 300 << 900 << 300;
    QTest::newRow("before it, not at it") << QList<int>{300, 900} << 301 << 900 << 300 << none;
    QTest::newRow("the first change") << QList<int>{1} << 0 << 1 << 2 << 1;
    QTest::newRow("the last change") << QList<int>{999} << 998 << 999 << none << 999;
}

void TestChangeStore::findsChangesOfSomeBits()
{
    QFETCH(QList<int>, flips);
    QFETCH(int, from);
    QFETCH(int, next);
    QFETCH(int, before);
    QFETCH(int, previous);

    ChangeStore store;
    store.startRun();
    State state = 0;
    for (int i = 0; i < 1000; ++i) {
        if (i > 0)
            state ^= flips.contains(i) ? 1 : 2;
        store.record(s(i), state);
    }
    QCOMPARE(int(store.nextChangeOf(1, std::size_t(from))), next);
    QCOMPARE(int(store.previousChangeOf(1, std::size_t(before))), previous);
    // What changes between two changes, as the blocks and the changes one by one tell it.
    for (const auto &[first, last] : {std::pair{0, 999}, {10, 20}, {63, 64}, {100, 300}}) {
        const State expected =
            std::any_of(flips.begin(), flips.end(), [&](int f) { return f > first && f <= last; })
                ? 3
                : 2;
        QCOMPARE(int(store.changedWithin(std::size_t(first), std::size_t(last))), int(expected));
    }
}

void TestChangeStore::pixelColumns_data()
{
    // Changes at these milliseconds, 10 ms a column from 0, a run from 0 to 100 ms.
    QTest::addColumn<QList<int>>("changeTimes");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("changed");

    // The states count 1, 2, 3 ... with each change; bits that changed follow from that.
    QTest::newRow("quiet column") << QList<int>{0, 55} << 2 << 0 << 1 << 1 << 0;
    QTest::newRow("one change") << QList<int>{0, 55} << 5 << 1 << 1 << 2 << 3;
    QTest::newRow("change on the left edge") << QList<int>{0, 50} << 5 << 1 << 1 << 2 << 3;
    QTest::newRow("change on the right edge is the next column's")
        << QList<int>{0, 60} << 5 << 0 << 1 << 1 << 0;
    QTest::newRow("busy: three changes") << QList<int>{0, 51, 52, 53} << 5 << 3 << 1 << 4 << 7;
    QTest::newRow("after a busy column") << QList<int>{0, 51, 52, 53} << 6 << 0 << 4 << 4 << 0;
    QTest::newRow("thousands in one column") << [] {
        QList<int> many{0};
        for (int i = 0; i < 5000; ++i)
            many << 70;
        return many;
    }() << 7 << 5000 << 1 << 5001 << 0x1fff;
}

void TestChangeStore::pixelColumns()
{
    QFETCH(QList<int>, changeTimes);
    QFETCH(int, column);
    QFETCH(int, changes);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, changed);

    ChangeStore store;
    store.startRun();
    State state = 0;
    for (const int time : changeTimes)
        store.record(atMsecs(time), ++state);
    store.record(atMsecs(100), state);
    const std::vector<PixelColumn> columns = ::pixelColumns(store, AxisPlace(), 10ms, 22);
    QCOMPARE(columns.size(), 22u);
    const PixelColumn &shown = columns[std::size_t(column)];
    QVERIFY(shown.covered);
    QCOMPARE(int(shown.changes), changes);
    QCOMPARE(int(shown.first), first);
    QCOMPARE(int(shown.last), last);
    QCOMPARE(int(shown.changed), changed);
    // The run's last reading, at 100, stands for its tick; past that nothing is known.
    QVERIFY(columns[19].covered);
    QVERIFY(!columns[20].covered);
}

// On the axis, in order, however the clock went; gone with the changes they came with.
void TestChangeStore::keepsTheWakeUpsByTheInterrupt()
{
    using Mark = ChangeStore::AckMark;
    ChangeStore store(16);
    QVERIFY(!store.keepsAckInterrupts());
    store.keepAckInterrupts();
    store.startRun();
    store.record(s(1), State(1));
    store.recordAckInterrupts(s(1), 2);
    store.record(s(2), State(1));
    store.recordAckInterrupts(s(2), 1);
    // The clock set back: the record and its wake-ups go on a tick after the newest.
    store.record(s(1.5), State(2));
    store.recordAckInterrupts(s(1.5), 5);
    const RecordTime resumed = s(2) + Tick;
    QCOMPARE(store.ackMarks(), (std::vector<Mark>{{s(1), 2}, {s(2), 1}, {resumed, 5}}));
    QCOMPARE(store.firstAckMarkFrom(s(1)), 0u);
    QCOMPARE(store.firstAckMarkFrom(s(1) + 1us), 1u);
    QCOMPARE(store.firstAckMarkFrom(resumed + 1us), 3u);

    for (int i = 3; i < 40; ++i)
        store.record(s(i), State(i));
    QVERIFY(store.ackMarks().empty());
    store.recordAckInterrupts(s(39), 1);
    QCOMPARE(store.ackMarks(), (std::vector<Mark>{{s(39) + (resumed - s(1.5)), 1}}));

    store.clear();
    QVERIFY(store.ackMarks().empty());
    QVERIFY(!store.keepsAckInterrupts());
}

QTEST_APPLESS_MAIN(TestChangeStore)
#include "tst_change_store.moc"
