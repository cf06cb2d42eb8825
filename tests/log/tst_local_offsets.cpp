/*
 * Checks three conversions from an instant to Berlin local time: the offset from UTC, whether two
 * instants lie on different local days, and whether a local clock reading occurs twice. The zone
 * is set before the first test, because the expected answers for midnights and repeated hours hold
 * for Berlin only. Instants are built in UTC, where none is ambiguous, and reach the tested
 * functions as milliseconds since the epoch. The offsets have no fixed answers: Qt's own local
 * time conversion supplies them.
 */
#include "log/local_offsets.h"
#include "tests/support/berlin_time.h"
#include "tests/support/record_times.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

class TestLocalOffsets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBerlinTime(); }
    void offsetsAsTheTimeZoneSays_data();
    void offsetsAsTheTimeZoneSays();
    void midnightIsLocal_data();
    void midnightIsLocal();
    void aLocalTimeThatComesTwice_data();
    void aLocalTimeThatComesTwice();
};

void TestLocalOffsets::offsetsAsTheTimeZoneSays_data()
{
    QTest::addColumn<QList<QDateTime>>("times");
    const QTimeZone utc = QTimeZone::utc();
    // Summer time began at 01:00 UTC on 29 March 2026 and ends at 01:00 UTC on 25 October.
    const QDateTime spring(QDate(2026, 3, 29), QTime(1, 0), utc);
    const QDateTime autumn(QDate(2026, 10, 25), QTime(1, 0), utc);
    QTest::newRow("across the start of summer time, in order")
        << QList<QDateTime>{spring.addMSecs(-1), spring, spring.addMSecs(1), spring.addSecs(900)};
    // In seconds the offsets here run 3600, 7200, 7200, 3600, 7200, so going back over the change
    // must bring back the earlier offset.
    QTest::newRow("across the end of summer time, back and forth") << QList<QDateTime>{
        autumn, autumn.addMSecs(-1), autumn.addDays(-1), autumn.addSecs(60), autumn.addMSecs(-1)};
    QTest::newRow("within one quarter hour, then a year before")
        << QList<QDateTime>{autumn.addSecs(-600), autumn.addSecs(-300), autumn.addYears(-1)};
    // These instants are negative milliseconds, 23:59 being -60'000, where integer division rounds
    // towards zero and so up, not down.
    QTest::newRow("before 1970") << QList<QDateTime>{
        QDateTime(QDate(1969, 7, 20), QTime(20, 17), utc),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59), utc)};
}

void TestLocalOffsets::offsetsAsTheTimeZoneSays()
{
    QFETCH(const QList<QDateTime>, times);

    // One object serves the whole row: an answer wrongly carried over from an earlier time shows
    // up only this way.
    LocalOffsets offsets;
    for (const QDateTime &time : times) {
        const std::int64_t clock = time.toMSecsSinceEpoch();
        QCOMPARE(offsets.at(atMsecs(clock)),
                 QDateTime::fromMSecsSinceEpoch(clock, Qt::LocalTime).offsetFromUtc());
    }
}

void TestLocalOffsets::midnightIsLocal_data()
{
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("spans");
    const QTimeZone utc = QTimeZone::utc();
    // Berlin's midnight of 14 December 2026 is 23:00 UTC the day before; in summer 22:00.
    QTest::newRow("across Berlin's midnight")
        << QDateTime(QDate(2026, 12, 13), QTime(22, 59, 59, 999), utc)
        << QDateTime(QDate(2026, 12, 13), QTime(23, 0), utc) << true;
    // In Berlin this is 00:59 to 01:01 of the same day, so comparing UTC dates would wrongly give
    // true.
    QTest::newRow("across UTC's midnight only")
        << QDateTime(QDate(2026, 12, 13), QTime(23, 59), utc)
        << QDateTime(QDate(2026, 12, 14), QTime(0, 1), utc) << false;
    QTest::newRow("across Berlin's midnight in summer time")
        << QDateTime(QDate(2026, 7, 1), QTime(21, 59, 59, 999), utc)
        << QDateTime(QDate(2026, 7, 1), QTime(22, 0), utc) << true;
    // 23:00 to 00:30 in Berlin, though both ends share one UTC date.
    QTest::newRow("before 1970, across its midnight")
        << QDateTime(QDate(1969, 12, 31), QTime(22, 0), utc)
        << QDateTime(QDate(1969, 12, 31), QTime(23, 30), utc) << true;
}

void TestLocalOffsets::midnightIsLocal()
{
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(bool, spans);

    // The end counts as part of the stretch: rows that end exactly at 00:00 local time expect
    // true.
    QCOMPARE(spansMidnight(atMsecs(begin.toMSecsSinceEpoch()), atMsecs(end.toMSecsSinceEpoch())),
             spans);
}

void TestLocalOffsets::aLocalTimeThatComesTwice_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("repeats");
    const QTimeZone utc = QTimeZone::utc();
    // Berlin's clocks went from 02:59:59.999 summer time back to 02:00 at 01:00 UTC on 25
    // October 2026, and on 29 March from 01:59:59.999 on to 03:00.
    const QDateTime autumn(QDate(2026, 10, 25), QTime(1, 0), utc);
    const QDateTime spring(QDate(2026, 3, 29), QTime(1, 0), utc);
    // 00:00 UTC, an hour before the change, is the first 02:00. The repeated readings run from
    // here up to, but not including, 02:00 UTC, two hours in all.
    QTest::newRow("02:00 summer time, the first time") << autumn.addSecs(-3600) << true;
    QTest::newRow("02:59:59.500 summer time") << autumn.addMSecs(-500) << true;
    QTest::newRow("02:00 winter time, the second time") << autumn << true;
    QTest::newRow("02:59:59.999 winter time") << autumn.addMSecs(3'599'999) << true;
    QTest::newRow("01:59:59.999 before, once") << autumn.addMSecs(-3'600'001) << false;
    QTest::newRow("03:00 after, once") << autumn.addSecs(3600) << false;
    // The clock jumps from 01:59:59.999 to 03:00, so readings are left out here and none comes
    // twice.
    QTest::newRow("03:00 as summer time begins, skipped to") << spring << false;
    QTest::newRow("an hour of winter") << QDateTime(QDate(2026, 12, 14), QTime(9, 0), utc) << false;
}

void TestLocalOffsets::aLocalTimeThatComesTwice()
{
    QFETCH(QDateTime, time);
    QFETCH(bool, repeats);

    QCOMPARE(localTimeRepeats(atMsecs(time.toMSecsSinceEpoch())), repeats);
}

QTEST_GUILESS_MAIN(TestLocalOffsets)
#include "tst_local_offsets.moc"
