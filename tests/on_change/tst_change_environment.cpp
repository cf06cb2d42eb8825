// A log line's fields as the --on-change command's environment.
#include "on_change/change_environment.h"

#include <QtTest>

// The tests call changeEnvironment with a log line, the line before it and the environment to
// start from, then look at the variables it sets; an empty previous line stands for the start of a
// run.
class TestChangeEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void fieldsOfTheLine_data();
    void fieldsOfTheLine();
    void programEnvironmentKept();
    void theInterruptsOfALogOfAckInterrupt_data();
    void theInterruptsOfALogOfAckInterrupt();
    void aRunPutTogetherCountsTheInterruptsOfAll();
};

void TestChangeEnvironment::fieldsOfTheLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("previousLine");
    // The values stand in the same order as the names listed in fieldsOfTheLine, so a change to
    // one list needs the same change in the other.
    QTest::addColumn<QStringList>("expected"); // time, value, pins, lamps, previous lamps

    // The five pin columns 1,1,1,1,1 are joined to "11111"; the previous lamps, 2, are the last
    // column of the line before.
    QTest::newRow("a reading") << QByteArray("2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1,13\n")
                               << QByteArray("2026-12-14T08:15:01.023+01:00,7,0,1,0,0,0,2\n")
                               << QStringList{"2026-12-14T08:15:02.123+01:00", "120", "11111", "13",
                                              "2"};
    // Without a reading, value and pins are set but empty, while the lamps 5 still come through.
    QTest::newRow("no reading") << QByteArray("2026-12-14T10:00:01.100+01:00,,,,,,,5\n")
                                << QByteArray("2026-12-14T10:00:01.000+01:00,120,1,1,1,1,1,13\n")
                                << QStringList{"2026-12-14T10:00:01.100+01:00", "", "", "5", "13"};
    // The pins stay text, so 0,1,0,0,0 keeps its leading zero as "01000".
    QTest::newRow("first line of a run, no lamps")
        << QByteArray("2026-12-14T08:15:02.123+00:00,0,0,1,0,0,0,\n") << QByteArray()
        << QStringList{"2026-12-14T08:15:02.123+00:00", "0", "01000", "", ""};
}

void TestChangeEnvironment::fieldsOfTheLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, previousLine);
    QFETCH(QStringList, expected);

    // Starting from an empty environment lets the count of keys at the end cover only what
    // changeEnvironment adds.
    const QProcessEnvironment environment =
        changeEnvironment(line.toStdString(), previousLine.toStdString(), {});
    const QStringList names{"PORTLAMPEN_TIME", "PORTLAMPEN_VALUE", "PORTLAMPEN_PINS",
                            "PORTLAMPEN_LAMPS", "PORTLAMPEN_PREVIOUS_LAMPS"};
    QStringList got;
    for (const QString &name : names) {
        // value() gives an empty string for a missing variable too, which would pass where an
        // empty one is expected.
        QVERIFY2(environment.contains(name), qPrintable(name));
        got.append(environment.value(name));
    }
    QCOMPARE(got, expected);
    // A line of eight fields must bring no sixth variable, such as PORTLAMPEN_ACK_INTERRUPTS.
    QCOMPARE(environment.keys().size(), names.size());
}

void TestChangeEnvironment::theInterruptsOfALogOfAckInterrupt_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("interrupts"); // "none" where the variable is not set

    // The count is a ninth field, after the lamps: here lamps 2, interrupts 3.
    QTest::newRow("a wake-up") << QByteArray("2026-12-14T08:15:02.123+01:00,88,1,1,0,1,1,2,3\n")
                               << "3";
    // A count of 0 is set as "0", which differs from a log that has no such column.
    QTest::newRow("a line of a read")
        << QByteArray("2026-12-14T08:15:02.123+01:00,88,1,1,0,1,1,2,0\n") << "0";
    QTest::newRow("a wake-up whose read gave nothing")
        << QByteArray("2026-12-14T08:15:02.123+01:00,,,,,,,5,1\n") << "1";
    QTest::newRow("a log without them")
        << QByteArray("2026-12-14T08:15:02.123+01:00,88,1,1,0,1,1,2\n") << "none";
}

void TestChangeEnvironment::theInterruptsOfALogOfAckInterrupt()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, interrupts);

    const QProcessEnvironment environment = changeEnvironment(line.toStdString(), {}, {});
    QCOMPARE(environment.value("PORTLAMPEN_ACK_INTERRUPTS", "none"), interrupts);
    // Only the row without a reading has three commas in a row, and its lamps are 5. This keeps
    // the ninth field from being taken for the lamps.
    QCOMPARE(environment.value("PORTLAMPEN_LAMPS"), line.contains(",,,") ? "5" : "2");
}

// Summed, the runs' counts are the log's.
void TestChangeEnvironment::aRunPutTogetherCountsTheInterruptsOfAll()
{
    const QProcessEnvironment earlier =
        changeEnvironment("2026-12-14T08:15:02.123+01:00,88,1,1,0,1,1,2,3\n", {}, {});
    QProcessEnvironment later =
        changeEnvironment("2026-12-14T08:15:02.124+01:00,24,0,1,0,1,1,,2\n", {}, {});
    // The sum goes into the second environment: 3 + 2 = 5. Its other variables stay, so the value
    // is still 24.
    addAckInterrupts(earlier, later);
    QCOMPARE(later.value("PORTLAMPEN_ACK_INTERRUPTS"), "5");
    QCOMPARE(later.value("PORTLAMPEN_VALUE"), "24");

    QProcessEnvironment withoutThem =
        changeEnvironment("2026-12-14T08:15:02.124+01:00,24,0,1,0,1,1,\n", {}, {});
    // A line without the ninth field must not gain a count from the earlier one, or the variable
    // would appear for a log that has no such column.
    addAckInterrupts(earlier, withoutThem);
    QVERIFY(!withoutThem.contains("PORTLAMPEN_ACK_INTERRUPTS"));
}

void TestChangeEnvironment::programEnvironmentKept()
{
    QProcessEnvironment program;
    program.insert("PATH", "/usr/bin:/bin");
    // A variable of the same name already in the program's environment must give way to the line's
    // own field, 13.
    program.insert("PORTLAMPEN_LAMPS", "stale");

    const QProcessEnvironment environment =
        changeEnvironment("2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1,13\n", {}, program);
    QCOMPARE(environment.value("PATH"), "/usr/bin:/bin");
    QCOMPARE(environment.value("PORTLAMPEN_LAMPS"), "13");
}

QTEST_GUILESS_MAIN(TestChangeEnvironment)
#include "tst_change_environment.moc"
