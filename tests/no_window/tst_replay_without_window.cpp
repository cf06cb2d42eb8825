// --no-window --replay FILE: an old record lit again by today's table.
#include "log/log_line.h"
#include "log/log_reader.h"
#include "no_window/replay_without_window.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "table/lamp_table.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <ctime>
#include <iostream>
#include <string>

class TestReplayWithoutWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordLitByAnotherTable();
    void timesKeptAsRecorded_data();
    void timesKeptAsRecorded();
    void interruptsKeptAsRecorded();
};

void TestReplayWithoutWindow::initTestCase()
{
    // Played where none of the records was made: a zone of its own, with summer time.
    qputenv("TZ", "America/St_Johns");
    ::tzset();
}

void TestReplayWithoutWindow::recordLitByAnotherTable()
{
    const std::int64_t start = QDateTime(QDate(2026, 12, 14), QTime(10, 0)).toMSecsSinceEpoch();
    const auto at = [start](int msecs) { return QDateTime::fromMSecsSinceEpoch(start + msecs); };
    // Recorded with a table that lit lamp 1 for 7 and 2 for 8.
    const std::vector<std::string> recorded{
        logLine(at(0), 7, LampSet("00001")),
        logLine(at(120), 8, LampSet("00010")),
        noReadingLine(at(250), LampSet()),
        logLine(at(1300), 9, LampSet()),
        logLine(at(1405), 7, LampSet("00001")),
        // The old table was edited here.
        logLine(at(1500), 7, LampSet("00010")),
    };
    std::vector<LogRecord> records;
    for (const std::string &line : recorded)
        records.push_back(*parseLogLine(std::string_view(line).substr(0, line.size() - 1)));

    // Today 7 and 8 light lamp 3 alike, and no reading (255) lamp 5.
    LampTable table;
    table.setDataRows({{"7", "3"}, {"8", "3"}, {"255", "5"}});
    Recorder recorder{CommandLine()};
    std::vector<std::string> lines;
    QObject::connect(&recorder, &Recorder::recorded,
                     [&lines](const RecordEntry &, std::string_view line) {
                         if (!line.empty())
                             lines.emplace_back(line);
                     });
    replayWithoutWindow(records, table, recorder);

    // Each line keeps its time and its value, the lamps are today's, and the edit of the old table
    // changes nothing today.
    const std::vector<std::string> expected{
        logLine(at(0), 7, LampSet("00100")),      logLine(at(120), 8, LampSet("00100")),
        noReadingLine(at(250), LampSet("10000")), logLine(at(1300), 9, LampSet()),
        logLine(at(1405), 7, LampSet("00100")),
    };
    QCOMPARE(lines, expected);
}

void TestReplayWithoutWindow::timesKeptAsRecorded_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("from");

    // Summer time ends at 01:00 UTC: the same instants read 02:59 +02:00 and 02:00 +01:00.
    QTest::newRow("Berlin, summer time ends")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 10, 25), QTime(0, 58), Qt::UTC);
    QTest::newRow("a half hour east")
        << QByteArray("Asia/Kolkata") << QDateTime(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC);
    QTest::newRow("45 minutes east")
        << QByteArray("Asia/Kathmandu") << QDateTime(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC);
    QTest::newRow("UTC") << QByteArray("UTC")
                         << QDateTime(QDate(2026, 12, 14), QTime(23, 59), Qt::UTC);
}

// Recorded in one zone, lit again in another: every line keeps its time as it was written, so
// that only the lamps tell the new log from the old.
void TestReplayWithoutWindow::timesKeptAsRecorded()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, from);

    const QTimeZone recordedIn(zone);
    QVERIFY(recordedIn.isValid());
    std::vector<std::string> recorded;
    std::vector<std::string> expected;
    for (int minute = 0; minute < 4; ++minute) {
        const QDateTime at = from.addSecs(60 * minute).addMSecs(minute * 7).toTimeZone(recordedIn);
        recorded.push_back(logLine(at, 7 + minute % 2, LampSet("00001")));
        expected.push_back(logLine(at, 7 + minute % 2, LampSet("00100")));
    }
    std::vector<LogRecord> records;
    for (const std::string &line : recorded)
        records.push_back(*parseLogLine(std::string_view(line).substr(0, line.size() - 1)));

    LampTable table;
    table.setDataRows({{"7", "3"}, {"8", "3"}});
    Recorder recorder{CommandLine()};
    std::vector<std::string> lines;
    QObject::connect(&recorder, &Recorder::recorded,
                     [&lines](const RecordEntry &, std::string_view line) {
                         if (!line.empty())
                             lines.emplace_back(line);
                     });
    replayWithoutWindow(records, table, recorder);

    QCOMPARE(lines, expected);
}

// A log of --ack-interrupt lit again: each wake-up keeps its count, also one whose value had not
// changed, so that the new log's column sums up to the kernel's count as the old one did.
void TestReplayWithoutWindow::interruptsKeptAsRecorded()
{
    const std::string header =
        "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps,"
        "ack_interrupts\n";
    const std::string recorded = header + "2026-12-14T08:15:02.123456-03:30,7,0,1,0,0,0,1,0\n"
                                          "2026-12-14T08:15:02.200017-03:30,120,1,1,1,1,1,,1\n"
                                          "2026-12-14T08:15:02.250000-03:30,120,1,1,1,1,1,,2\n"
                                          "2026-12-14T08:15:02.300000-03:30,7,0,1,0,0,0,1,0\n";
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(recorded, records);
    QCOMPARE(reader.columns(), LogColumns::AckInterrupts);

    LampTable table;
    table.setDataRows({{"7", "3"}, {"120", "5"}});
    Recorder recorder{CommandLine(), std::cerr, reader.columns()};
    std::string lines;
    QObject::connect(&recorder, &Recorder::recorded,
                     [&lines](const RecordEntry &, std::string_view line) { lines += line; });
    replayWithoutWindow(records, table, recorder);

    QCOMPARE(lines, "2026-12-14T08:15:02.123456-03:30,7,0,1,0,0,0,3,0\n"
                    "2026-12-14T08:15:02.200017-03:30,120,1,1,1,1,1,5,1\n"
                    "2026-12-14T08:15:02.250000-03:30,120,1,1,1,1,1,5,2\n"
                    "2026-12-14T08:15:02.300000-03:30,7,0,1,0,0,0,3,0\n");
}

QTEST_GUILESS_MAIN(TestReplayWithoutWindow)
#include "tst_replay_without_window.moc"
