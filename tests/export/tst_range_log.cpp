#include "export/range_log.h"
#include "log/log_follower.h"
#include "log/log_line.h"
#include "log/log_reader.h"
#include "measuring/pulse_figures.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "tests/support/file_contents.h"
#include "tests/support/record_table.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

#include <ctime>

namespace {

const qint64 Begin =
    QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00.000+01:00"), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();

std::string written(const ChangeStore &store, qint64 from, qint64 to)
{
    std::string text;
    const bool done =
        writeRangeLog(store, atMsecs(from), atMsecs(to), [&text](std::string_view piece) {
            text += piece;
            return true;
        });
    if (!done)
        qWarning("the writer said no");
    return text;
}

// The lines after the header, each as "milliseconds from Begin:value" or ":-" for no reading.
QStringList readBack(const std::string &text)
{
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(text, records);
    reader.finish(records);
    if (reader.header() != LogReader::Header::Found || reader.skippedLines() != 0 ||
        !text.ends_with('\n'))
        return {QStringLiteral("not read whole")};
    QStringList lines;
    for (const LogRecord &record : records) {
        lines << QStringLiteral("%1:%2")
                     .arg(msecsOf(record.time) - Begin)
                     .arg(record.value ? QString::number(*record.value) : QStringLiteral("-"));
    }
    return lines;
}

} // namespace

class TestRangeLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesOfAStretch_data();
    void linesOfAStretch();
    void noReadingLineAsTheLogWritesIt();
    void aGapReadsBackWithItsGap();
    void microsecondsReadBackAsWritten();
    void manyChangesInPieces();
    void eachWakeUpByTheInterruptIsALine_data();
    void eachWakeUpByTheInterruptIsALine();
};

void TestRangeLog::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestRangeLog::linesOfAStretch_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("lines");

    // The first run's last reading holds to 300; nothing is read from then to 400.
    const QString record = QStringLiteral("0L 100H 150L 200| 400H 450N 500H 600e");
    // "lesen" off from the last reading's tick to the next run: a line without a reading.
    QTest::newRow("all of it") << record << 0 << 600
                               << QStringList{"0:0",   "100:64", "150:0", "200:0",
                                              "300:-", "400:64", "450:-", "500:64"};
    // The last line stands for its tick: the stretch reads back as long as it was.
    QTest::newRow("reads back to its end")
        << record << 0 << 280 << QStringList{"0:0", "100:64", "150:0", "180:0"};
    QTest::newRow("the state at the start comes first")
        << record << 120 << 180 << QStringList{"120:64", "150:0"};
    QTest::newRow("a start on a change") << record << 100 << 150 << QStringList{"100:64", "150:0"};
    QTest::newRow("from the last reading's tick on")
        << record << 250 << 460 << QStringList{"250:0", "300:-", "400:64", "450:-"};
    QTest::newRow("from a gap on") << record << 320 << 460 << QStringList{"400:64", "450:-"};
    QTest::newRow("into a gap") << record << 180 << 350 << QStringList{"180:0", "200:0"};
    QTest::newRow("inside a gap") << record << 320 << 380 << QStringList{};
}

void TestRangeLog::linesOfAStretch()
{
    QFETCH(QString, record);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, lines);

    const ChangeStore store = recordFromTable(record, Begin);
    const std::string text = written(store, Begin + from, Begin + to);
    QVERIFY(text.starts_with(logHeader()));
    QCOMPARE(readBack(text), lines);
}

void TestRangeLog::noReadingLineAsTheLogWritesIt()
{
    const ChangeStore store = recordFromTable(QStringLiteral("0H 100N 200e"), Begin);
    const std::string text = written(store, Begin + 50, Begin + 250);
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(logHeader()) +
                                               "2026-12-14T10:00:00.050+01:00,64,1,1,0,0,0,1\n"
                                               "2026-12-14T10:00:00.100+01:00,,,,,,,1\n"
                                               "2026-12-14T10:00:00.150+01:00,,,,,,,1\n");
}

// "lesen" off for 3.4 s between a fall of ACK and its rise: the export, opened in "Verlauf" as
// any log, has no low pulse of 4.5 s across the gap, and pandas reads no value there.
void TestRangeLog::aGapReadsBackWithItsGap()
{
    const ChangeStore store =
        recordFromTable(QStringLiteral("0H 1000L 1500| 5000L 5500H 6000e"), Begin);
    const qint64 from = Begin;
    const qint64 to = Begin + 6100;
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("bereich.csv"));
    QVERIFY(writeFile(name, QByteArray::fromStdString(written(store, from, to))));

    ChangeStore reopened;
    std::ostringstream diagnostics;
    LogFollower follower(reopened, diagnostics);
    QVERIFY(follower.open(QFile::encodeName(name)));
    QCOMPARE(diagnostics.str(), "");
    const int ack = DiagramRows::FirstPin;
    const PulseFigures before = pulseFigures(store, ack, atMsecs(from), atMsecs(to));
    const PulseFigures after = pulseFigures(reopened, ack, atMsecs(from), atMsecs(to));
    QVERIFY(!after.longestLow);
    QCOMPARE(after.lowTime, before.lowTime);
    QCOMPARE(after.highTime, before.highTime);
    QCOMPARE(after.falling, before.falling);
    // The rise at 5.5 s follows a low read in the run after the gap: an edge in both.
    QCOMPARE(after.rising, before.rising);
    QCOMPARE(before.gapTime, std::chrono::milliseconds(3400));
    QCOMPARE(after.unreadTime, std::chrono::milliseconds(3400));

    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess pandas;
    pandas.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, pandas as pd
log = pd.read_csv(sys.argv[1], dtype={"lamps": "string"})
print(" ".join("-" if pd.isna(v) else str(int(v)) for v in log["value"]))
)"),
                          name});
    QVERIFY(pandas.waitForFinished(60'000));
    if (pandas.exitCode() != 0 && pandas.readAllStandardError().contains("No module named"))
        QSKIP("pandas is not installed (python3-pandas)");
    QCOMPARE(pandas.exitCode(), 0);
    QCOMPARE(pandas.readAllStandardOutput().trimmed(), "64 0 0 - 0 64 64");
}

void TestRangeLog::eachWakeUpByTheInterruptIsALine_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("lines"); // "milliseconds:value:interrupts"

    // The wake-up at 100 read the change to H, as a wake-up's status read does; those at 120
    // and 130 read nothing new.
    const QString record = QStringLiteral("0L 100H 100i2 120i1 130i4 150L 200| 400H 420i1 500e");
    QTest::newRow("all of it") << record << 0 << 600
                               << QStringList{"0:0:0",    "100:64:2", "120:64:1", "130:64:4",
                                              "150:0:0",  "200:0:0",  "300:-:0",  "400:64:0",
                                              "420:64:1", "500:64:0"};
    QTest::newRow("a stretch that begins on one")
        << record << 120 << 160 << QStringList{"120:64:1", "130:64:4", "150:0:0"};
    QTest::newRow("a stretch after the last of them")
        << record << 140 << 300 << QStringList{"140:64:0", "150:0:0", "200:0:0"};
    // It stands for its tick, as the last line does: the stretch reads back a little longer.
    QTest::newRow("one within the stretch's last tick")
        << QStringLiteral("0L 1000i3 2000e") << 0 << 1050 << QStringList{"0:0:0", "1000:0:3"};
    QTest::newRow("one before the stretch's last tick")
        << QStringLiteral("0L 900i3 2000e") << 0 << 1050
        << QStringList{"0:0:0", "900:0:3", "950:0:0"};
}

// A log of --ack-interrupt writes its stretches with the column, whose lines add up to the
// interrupts within.
void TestRangeLog::eachWakeUpByTheInterruptIsALine()
{
    QFETCH(QString, record);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, lines);

    const ChangeStore store = recordFromTable(record, Begin);
    const std::string text = written(store, Begin + from, Begin + to);
    QVERIFY(text.starts_with(logHeader(LogColumns::AckInterrupts)));
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(text, records);
    QCOMPARE(reader.skippedLines(), 0);
    QStringList read;
    for (const LogRecord &record : records) {
        read << QStringLiteral("%1:%2:%3")
                    .arg(msecsOf(record.time) - Begin)
                    .arg(record.value ? QString::number(*record.value) : QStringLiteral("-"))
                    .arg(record.ackInterrupts);
    }
    QCOMPARE(read, lines);
}

// A record of times to the microsecond (--ack-interrupt) is written with six decimals, which
// "Verlauf" and pandas read back to the microsecond.
void TestRangeLog::microsecondsReadBackAsWritten()
{
    const ChangeStore store =
        recordFromTable(QStringLiteral("0L 100.250H 100.250i2 100.900L 101.005i1 300e"), Begin);
    const std::string text = written(store, Begin, Begin + 400);
    QCOMPARE(QString::fromStdString(text).section(u'\n', 1, 3),
             QStringLiteral("2026-12-14T10:00:00.000000+01:00,0,0,1,0,0,0,,0\n"
                            "2026-12-14T10:00:00.100250+01:00,64,1,1,0,0,0,1,2\n"
                            "2026-12-14T10:00:00.100900+01:00,0,0,1,0,0,0,,0"));
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("bereich.csv"));
    QVERIFY(writeFile(name, QByteArray::fromStdString(text)));

    ChangeStore reopened;
    std::ostringstream diagnostics;
    LogFollower follower(reopened, diagnostics);
    QVERIFY(follower.open(QFile::encodeName(name)));
    QCOMPARE(diagnostics.str(), "");
    QVERIFY(reopened.keepsMicroseconds());
    QCOMPARE(reopened.size(), store.size());
    for (std::size_t change = 0; change < store.size(); ++change)
        QCOMPARE(reopened.time(change), store.time(change));
    QCOMPARE(reopened.ackMarks(), store.ackMarks());

    QProcess pandas;
    pandas.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, pandas as pd
log = pd.read_csv(sys.argv[1], dtype={"lamps": "string"})
times = pd.to_datetime(log["time"])
print(" ".join(str(d // pd.Timedelta(microseconds=1)) for d in times - times[0]))
print(log["ack_interrupts"].sum())
)"),
                                                      name});
    QVERIFY(pandas.waitForFinished(60'000));
    if (pandas.exitCode() != 0 && pandas.readAllStandardError().contains("No module named"))
        QSKIP("pandas is not installed (python3-pandas)");
    QCOMPARE(pandas.exitCode(), 0);
    QCOMPARE(pandas.readAllStandardOutput(), "0 100250 100900 101005 300000\n3\n");
}

// A stretch of a day of changes across the end of summer time reads back change for change,
// each line's offset as the log would write it then.
void TestRangeLog::manyChangesInPieces()
{
    const qint64 start =
        QDateTime::fromString(QStringLiteral("2026-10-24T12:00:00.000+02:00"), Qt::ISODateWithMs)
            .toMSecsSinceEpoch();
    ChangeStore store;
    store.startRun();
    constexpr int Changes = 900'000;
    for (int i = 0; i < Changes; ++i)
        store.record(atMsecs(start + qint64(i) * 100),
                     ChangeStore::state(i % 256, LampSet(i % 32)));
    int pieces = 0;
    std::string text;
    QVERIFY(writeRangeLog(store, store.begin(), store.end(), [&](std::string_view piece) {
        ++pieces;
        text += piece;
        return true;
    }));
    QVERIFY(pieces > 10);
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(text, records);
    QCOMPARE(reader.skippedLines(), 0);
    QCOMPARE(records.size(), std::size_t(Changes));
    for (int i = 0; i < Changes; i += 997) {
        QCOMPARE(records[std::size_t(i)].time, atMsecs(start + qint64(i) * 100));
        QCOMPARE(int(*records[std::size_t(i)].value), i % 256);
        QCOMPARE(records[std::size_t(i)].lit, LampSet(i % 32));
    }
    QVERIFY(text.find("2026-10-25T02:59:59.900+02:00,") != std::string::npos);
    QVERIFY(text.find("2026-10-25T02:00:00.000+01:00,") != std::string::npos);
    // A writer that gives up stops the writing.
    int calls = 0;
    QVERIFY(!writeRangeLog(store, store.begin(), store.end(), [&calls](std::string_view) {
        ++calls;
        return false;
    }));
    QCOMPARE(calls, 1);
}

QTEST_GUILESS_MAIN(TestRangeLog)
#include "tst_range_log.moc"
