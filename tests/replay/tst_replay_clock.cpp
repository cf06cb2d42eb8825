#include "replay/replay_clock.h"
#include "tests/support/record_times.h"

#include <QDateTime>
#include <QtTest>

namespace {

// "time=value ..." with the log's times, offsets and all; "time=-" for a line without a reading.
std::vector<LogRecord> records(const QString &text)
{
    std::vector<LogRecord> result;
    for (const QString &entry : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        const QDateTime time = QDateTime::fromString(parts[0], Qt::ISODateWithMs);
        Q_ASSERT(time.isValid());
        std::optional<std::uint8_t> value;
        if (parts[1] != QStringLiteral("-"))
            value = std::uint8_t(parts[1].toInt());
        result.push_back({atMsecs(time.toMSecsSinceEpoch()), value, {}});
    }
    return result;
}

// An instant of the steady clock, at milliseconds of the table.
ReplayClock::Instant steadyAt(const QString &msecs)
{
    return ReplayClock::Instant(std::chrono::milliseconds(msecs.toLongLong()));
}

} // namespace

class TestReplayClock : public QObject
{
    Q_OBJECT

private slots:
    void byteDueAtAnInstant_data();
    void byteDueAtAnInstant();
    void changesAndDuration_data();
    void changesAndDuration();
};

void TestReplayClock::byteDueAtAnInstant_data()
{
    QTest::addColumn<QString>("log");
    // Steps in order, in milliseconds of the steady clock: "play T", "pause T", and "T=V" for
    // the byte V due at T, "T=-" for no byte.
    QTest::addColumn<QString>("steps");

    const QString three =
        QStringLiteral("2026-12-14T08:00:00.000+01:00=1 2026-12-14T08:00:01.000+01:00=2 "
                       "2026-12-14T08:00:03.500+01:00=3");
    QTest::newRow("no byte until it first plays") << three << "0=-, 5000=-, play 7000, 7000=1";
    QTest::newRow("recorded pace") << three << "play 100, 100=1, 1099=1, 1100=2, 3599=2, 3600=3";
    QTest::newRow("last value holds after the end") << three << "play 0, 3500=3, 86400000=3";
    QTest::newRow("paused, it stays where it was; played again, it goes on")
        << three << "play 0, 900=1, pause 900, 50000=1, play 60000, 60099=1, 60100=2, 62600=3";
    QTest::newRow("paused twice and played twice it keeps its place")
        << three
        << "play 0, play 500, 1000=2, pause 1200, pause 5000, play 10000, play 11000, "
           "12299=2, 12300=3";
    QTest::newRow("an instant before the play counts as the play")
        << three << "play 1000, 400=1, 2000=2";
    QTest::newRow("clock set back: the step back lasts one tick, then the lines' own pace")
        << "2026-12-14T08:00:00.000+01:00=1 2026-12-14T08:00:02.000+01:00=2 "
           "2026-12-14T07:00:00.000+01:00=3 2026-12-14T07:00:01.000+01:00=4"
        << "play 0, 1999=1, 2000=2, 2099=2, 2100=3, 3099=3, 3100=4";
    QTest::newRow("summer time ends: two seconds pass, not an hour")
        << "2026-10-25T02:59:59.000+02:00=1 2026-10-25T02:00:01.000+01:00=2"
        << "play 0, 1999=1, 2000=2";
    QTest::newRow("offsets of other places: the absolute times count")
        << "2026-12-14T08:00:00.000+01:00=1 2026-12-14T02:00:05.000-05:00=2"
        << "play 0, 4999=1, 5000=2";
    QTest::newRow("lines of the same instant: the last one shows")
        << "2026-12-14T08:00:00.000Z=1 2026-12-14T08:00:00.000Z=2 2026-12-14T08:00:00.100Z=3"
        << "play 0, 0=2, 100=3";
    QTest::newRow("no lines: no byte ever") << ""
                                            << "play 0, 0=-, 100000=-";
    QTest::newRow("a line without a reading: no byte until the next line")
        << "2026-12-14T08:00:00.000Z=1 2026-12-14T08:00:00.100Z=- 2026-12-14T08:00:02.000Z=2"
        << "play 0, 99=1, 100=-, 1999=-, 2000=2";
}

void TestReplayClock::byteDueAtAnInstant()
{
    QFETCH(QString, log);
    QFETCH(QString, steps);

    ReplayClock clock(records(log));
    for (const QString &step : steps.split(QStringLiteral(", "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QStringLiteral("play")) {
            clock.play(steadyAt(words[1]));
        } else if (words[0] == QStringLiteral("pause")) {
            clock.pause(steadyAt(words[1]));
        } else {
            const QStringList due = step.split(QLatin1Char('='));
            const std::optional<std::uint8_t> value = clock.valueAt(steadyAt(due[0]));
            const QString given = value ? QString::number(*value) : QStringLiteral("-");
            QVERIFY2(given == due[1], qPrintable(QStringLiteral("%1 gives %2").arg(step, given)));
        }
    }
}

void TestReplayClock::changesAndDuration_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("changes");
    QTest::addColumn<qint64>("duration");

    QTest::newRow("none") << "" << 0 << qint64(0);
    QTest::newRow("one") << "2026-12-14T08:00:00.000+01:00=1" << 1 << qint64(0);
    QTest::newRow("over a clock set back")
        << "2026-12-14T08:00:00.000+01:00=1 2026-12-14T09:00:00.000+01:00=2 "
           "2026-12-14T07:00:00.000+01:00=3 2026-12-14T07:00:00.250+01:00=4"
        << 4 << qint64(3600 * 1000 + 100 + 250);
}

void TestReplayClock::changesAndDuration()
{
    QFETCH(QString, log);
    QFETCH(int, changes);
    QFETCH(qint64, duration);

    const ReplayClock clock(records(log));
    QCOMPARE(int(clock.changes()), changes);
    QCOMPARE(clock.duration(), std::chrono::milliseconds(duration));
}

QTEST_APPLESS_MAIN(TestReplayClock)
#include "tst_replay_clock.moc"
