/*
 * Tests how the ruler picks the step between its marks and which marks, clock texts and dates it
 * then yields. Both tests are data-driven: the slot ending in _data fills a table, and its
 * namesake runs once per row. Begin and end are written with their UTC offset, which fixes the
 * instant, while the expected texts are Berlin clock times, so the zone has to be set before the
 * rows run.
 */
#include "history_view/ruler.h"
#include "log/local_offsets.h"
#include "tests/support/berlin_time.h"
#include "tests/support/record_times.h"

#include <QDateTime>
#include <QtTest>

namespace {

qint64 at(const char *isoTime)
{
    return QDateTime::fromString(QString::fromLatin1(isoTime), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

} // namespace

class TestRuler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void step_data();
    void step();
    void marks_data();
    void marks();
};

// Marks fall on whole local hours.
void TestRuler::initTestCase()
{
    useBerlinTime();
}

void TestRuler::step_data()
{
    QTest::addColumn<double>("msecsPerPixel");
    QTest::addColumn<qint64>("step");

    // 100 pixels between marks at least.
    QTest::newRow("1 s over 1000 pixels") << 1.0 << qint64(100);
    // 100 pixels cover 101 ms here, so a step of 100 ms would set marks closer than allowed.
    QTest::newRow("just over 100 ms") << 1.01 << qint64(200);
    QTest::newRow("60 s over 900 pixels") << 60000 / 900.0 << qint64(10000);
    // 100 pixels cover 11 s: 10 s is too short, and 15 s is expected before any longer step.
    QTest::newRow("seconds: 15 after 10") << 110.0 << qint64(15000);
    QTest::newRow("an hour over 900 pixels") << 3600000 / 900.0 << qint64(600000);
    QTest::newRow("a day over 900 pixels") << 86400000 / 900.0 << qint64(3 * 3600000);
    // 2,880,000 ms per pixel make 3.33 days over 100 pixels, rounded up to 4 days.
    QTest::newRow("a month over 900 pixels") << 30.0 * 86400000 / 900 << qint64(4) * 86400000;
}

void TestRuler::step()
{
    QFETCH(double, msecsPerPixel);
    QFETCH(qint64, step);

    // A floating-point duration keeps the fraction of scales such as 66.67 ms per pixel.
    const std::chrono::duration<double, std::milli> perPixel(msecsPerPixel);
    QCOMPARE(rulerStep(perPixel, 100), std::chrono::milliseconds(step));
}

void TestRuler::marks_data()
{
    QTest::addColumn<qint64>("begin");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("dates");

    QTest::newRow("whole seconds")
        << at("2026-12-14T08:15:02.300+01:00") << at("2026-12-14T08:15:05.000+01:00")
        << qint64(1000) << QStringList{"08:15:03", "08:15:04", "08:15:05"}
        << QStringList{"", "", ""};
    QTest::newRow("below a second, with milliseconds")
        << at("2026-12-14T08:15:02.950+01:00") << at("2026-12-14T08:15:03.250+01:00") << qint64(100)
        << QStringList{"08:15:03.000", "08:15:03.100", "08:15:03.200"} << QStringList{"", "", ""};
    QTest::newRow("over midnight: dates")
        << at("2026-12-14T22:30:00.000+01:00") << at("2026-12-15T03:00:00.000+01:00")
        << qint64(2 * 3600000) << QStringList{"00:00:00", "02:00:00"}
        << QStringList{"15.12.2026", ""};
    // Multiples of 3 h in UTC would put a mark at 09:00 UTC, 11:00 on the Berlin clock, instead of
    // 12:00.
    QTest::newRow("whole local hours, not UTC's")
        << at("2026-07-01T10:20:00.000+02:00") << at("2026-07-01T13:00:00.000+02:00")
        << qint64(3 * 3600000) << QStringList{"12:00:00"} << QStringList{""};
    // The range lasts three hours, from 23:30 to 02:30 UTC; the marks at 00:00 and 01:00 UTC both
    // read 02:00.
    QTest::newRow("summer time ends: 02:00 twice")
        << at("2026-10-25T01:30:00.000+02:00") << at("2026-10-25T03:30:00.000+01:00")
        << qint64(3600000) << QStringList{"02:00:00", "02:00:00", "03:00:00"}
        << QStringList{"", "", ""};
}

void TestRuler::marks()
{
    QFETCH(qint64, begin);
    QFETCH(qint64, end);
    QFETCH(qint64, step);
    QFETCH(QStringList, times);
    QFETCH(QStringList, dates);

    QStringList shownTimes;
    QStringList shownDates;
    const RecordTime from = atMsecs(begin);
    const RecordTime to = atMsecs(end);
    for (const RulerMark &mark :
         rulerMarks(from, to, std::chrono::milliseconds(step), spansMidnight(from, to))) {
        // Both ends count as inside: the row of whole seconds expects a mark exactly at its end,
        // 08:15:05.
        QVERIFY(mark.clock >= from && mark.clock <= to);
        shownTimes << mark.time;
        shownDates << mark.date;
    }
    QCOMPARE(shownTimes, times);
    QCOMPARE(shownDates, dates);
}

QTEST_APPLESS_MAIN(TestRuler)
#include "tst_ruler.moc"
