// --no-window --replay FILE: an old record lit again by today's table.
#include "log/log_line.h"
#include "log/log_reader.h"
#include "no_window/replay_without_window.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "table/lamp_table.h"
#include "tests/support/berlin_time.h"

#include <QDateTime>
#include <QtTest>

class TestReplayWithoutWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBerlinTime(); }
    void recordLitByAnotherTable();
    void offsetChangesWithSummerTime();
};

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

// Summer time ends at 01:00 UTC: the same instants read 02:59 +02:00 and 02:00 +01:00.
void TestReplayWithoutWindow::offsetChangesWithSummerTime()
{
    const std::int64_t end =
        QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    std::vector<LogRecord> records;
    std::uint8_t value = 0;
    for (const std::int64_t at : {end - 60'000, end - 1, end, end + 60'000})
        records.push_back({RecordTime(std::chrono::milliseconds(at)), ++value, LampSet()});
    Recorder recorder{CommandLine()};
    QStringList times;
    QObject::connect(&recorder, &Recorder::recorded,
                     [&times](const RecordEntry &, std::string_view line) {
                         if (!line.empty())
                             times.append(QString::fromLatin1(line.substr(0, line.find(','))));
                     });
    replayWithoutWindow(records, LampTable(), recorder);

    QCOMPARE(times,
             (QStringList{"2026-10-25T02:59:00.000+02:00", "2026-10-25T02:59:59.999+02:00",
                          "2026-10-25T02:00:00.000+01:00", "2026-10-25T02:01:00.000+01:00"}));
}

QTEST_GUILESS_MAIN(TestReplayWithoutWindow)
#include "tst_replay_without_window.moc"
