#include "log/log_reader.h"
#include "table/lamp_match.h"
#include "table/lamp_table.h"
#include "table/table_file_format.h"
#include "tests/support/file_contents.h"

#include <QTest>

#include <algorithm>
#include <string_view>
#include <vector>

// The demo that scripts/start.sh replays where no port can be read: its recording must stay a
// log that the replay reads whole, lit as its own table lights it, moving from its start on.
class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void recordingFitsItsTableAndKeepsMoving();
};

void TestDemo::recordingFitsItsTableAndKeepsMoving()
{
    const QByteArray tableBytes = fileContents(QFINDTESTDATA("../../demo/werte.dat"));
    LampTable table;
    table.setDataRows(tableRowsFromBytes(std::string_view(tableBytes.data(), tableBytes.size())));
    const QByteArray logBytes = fileContents(QFINDTESTDATA("../../demo/bench.csv"));
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(std::string_view(logBytes.data(), logBytes.size()), records);
    reader.finish(records);

    QCOMPARE(reader.header(), LogReader::Header::Found);
    QCOMPARE(reader.skippedLines(), 0);
    QVERIFY(records.size() > 100);
    LampSet everLit;
    for (const LogRecord &record : records) {
        QVERIFY(record.value.has_value());
        QCOMPARE(record.lit, lampsLitFor(table, *record.value));
        everLit |= record.lit;
    }
    QCOMPARE(everLit.count(), everLit.size());

    // Something changes within a second of the start, and never rests long until the end.
    const auto gap = [](const LogRecord &a, const LogRecord &b) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(b.time - a.time).count();
    };
    QVERIFY(gap(records[0], records[1]) <= 1000);
    const auto rest =
        std::adjacent_find(records.begin(), records.end(),
                           [&](const auto &a, const auto &b) { return gap(a, b) > 3000; });
    QVERIFY2(rest == records.end(), "a pause of more than 3 s in the recording");
    QVERIFY(gap(records.front(), records.back()) >= 4 * 60 * 1000);
}

QTEST_MAIN(TestDemo)

#include "tst_demo.moc"
