// A log line's fields as the --on-change command's environment.
#include "on_change/change_environment.h"

#include <QtTest>

class TestChangeEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void fieldsOfTheLine_data();
    void fieldsOfTheLine();
    void programEnvironmentKept();
};

void TestChangeEnvironment::fieldsOfTheLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("previousLine");
    QTest::addColumn<QStringList>("expected"); // time, value, pins, lamps, previous lamps

    QTest::newRow("a reading") << QByteArray("2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1,13\n")
                               << QByteArray("2026-12-14T08:15:01.023+01:00,7,0,1,0,0,0,2\n")
                               << QStringList{"2026-12-14T08:15:02.123+01:00", "120", "11111", "13",
                                              "2"};
    QTest::newRow("no reading") << QByteArray("2026-12-14T10:00:01.100+01:00,,,,,,,5\n")
                                << QByteArray("2026-12-14T10:00:01.000+01:00,120,1,1,1,1,1,13\n")
                                << QStringList{"2026-12-14T10:00:01.100+01:00", "", "", "5", "13"};
    QTest::newRow("first line of a run, no lamps")
        << QByteArray("2026-12-14T08:15:02.123+00:00,0,0,1,0,0,0,\n") << QByteArray()
        << QStringList{"2026-12-14T08:15:02.123+00:00", "0", "01000", "", ""};
}

void TestChangeEnvironment::fieldsOfTheLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, previousLine);
    QFETCH(QStringList, expected);

    const QProcessEnvironment environment =
        changeEnvironment(line.toStdString(), previousLine.toStdString(), {});
    const QStringList names{"PORTLAMPEN_TIME", "PORTLAMPEN_VALUE", "PORTLAMPEN_PINS",
                            "PORTLAMPEN_LAMPS", "PORTLAMPEN_PREVIOUS_LAMPS"};
    QStringList got;
    for (const QString &name : names) {
        QVERIFY2(environment.contains(name), qPrintable(name));
        got.append(environment.value(name));
    }
    QCOMPARE(got, expected);
    QCOMPARE(environment.keys().size(), names.size());
}

void TestChangeEnvironment::programEnvironmentKept()
{
    QProcessEnvironment program;
    program.insert("PATH", "/usr/bin:/bin");
    program.insert("PORTLAMPEN_LAMPS", "stale");

    const QProcessEnvironment environment =
        changeEnvironment("2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1,13\n", {}, program);
    QCOMPARE(environment.value("PATH"), "/usr/bin:/bin");
    QCOMPARE(environment.value("PORTLAMPEN_LAMPS"), "13");
}

QTEST_GUILESS_MAIN(TestChangeEnvironment)
#include "tst_change_environment.moc"
