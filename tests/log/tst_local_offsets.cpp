/*
 * Puts lists of UTC times, one list to a LocalOffsets object, and compares each answer with the
 * offset Qt gives for the same millisecond under the time zone that useBerlinTime sets up
 * beforehand.
 */
#include "log/local_offsets.h"
#include "tests/support/berlin_time.h"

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
    // In Berlin the answers run 3600, 7200, 7200, 3600, 7200 seconds, so an offset kept too long
    // from the time before fails here.
    QTest::newRow("across the end of summer time, back and forth") << QList<QDateTime>{
        autumn, autumn.addMSecs(-1), autumn.addDays(-1), autumn.addSecs(60), autumn.addMSecs(-1)};
    QTest::newRow("within one quarter hour, then a year before")
        << QList<QDateTime>{autumn.addSecs(-600), autumn.addSecs(-300), autumn.addYears(-1)};
    // Milliseconds since 1970 are negative here, -60000 for the second time, and integer division
    // rounds those towards zero, not down.
    QTest::newRow("before 1970") << QList<QDateTime>{
        QDateTime(QDate(1969, 7, 20), QTime(20, 17), utc),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59), utc)};
}

void TestLocalOffsets::offsetsAsTheTimeZoneSays()
{
    QFETCH(const QList<QDateTime>, times);

    // Shared by the whole row, since a new object for each time could not show a stale answer.
    LocalOffsets offsets;
    for (const QDateTime &time : times) {
        const std::int64_t clock = time.toMSecsSinceEpoch();
        QCOMPARE(offsets.at(clock),
                 QDateTime::fromMSecsSinceEpoch(clock, Qt::LocalTime).offsetFromUtc());
    }
}

QTEST_GUILESS_MAIN(TestLocalOffsets)
#include "tst_local_offsets.moc"
