// The record every reading goes to: the log's lines, each output told of every reading with
// the same line, in the order the outputs were plugged in, and the --on-change command the
// command line asks for, run by the real shell.
#include "log/log_line.h"
#include "log/log_reader.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/record_times.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// Added to every entry's time and taken off again where times are compared, so that expectations
// read 0, 1000, 2000.
constexpr std::int64_t Start = 1'797'000'000'000;

// The readings given, a second apart; -1 for a read that gave nothing.
QList<RecordEntry> entries(const QList<int> &values)
{
    // The entries already in the list set the next time: the first lies at Start, the third at
    // Start + 2000.
    QList<RecordEntry> result;
    for (const int value : values) {
        const PortReading reading =
            value < 0 ? PortReading(NoReading::NoAnswerInTime) : PortReading(std::uint8_t(value));
        // Lamps come from the three low bits: 7 gives lamps 1, 2 and 3, and 9 leaves 1, which is
        // lamp 1. A read that gave nothing gets 16, lamp 5.
        result.append(
            {atMsecs(Start + 1000 * result.size()), reading, LampSet(value < 0 ? 16 : value % 8)});
    }
    return result;
}

} // namespace

// Every test works with relative file names, such as werte.csv and runs, in a folder that init()
// makes anew and enters. The recorder, the shell it starts and the checks all meet in that folder,
// so none of them may change the working folder.
class TestRecorder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void outputsGetWhatTheLogGets_data();
    void outputsGetWhatTheLogGets();
    void gatheredLinesReachTheOutputsAtOnce();
    void onChangeRunsForEachLine();
    void eachWakeUpByTheInterruptMakesALine();
    void timesHaveTheDecimalsOfTheRecord_data();
    void timesHaveTheDecimalsOfTheRecord();
    void aLogOfTheOtherColumnsIsNotAppendedTo_data();
    void aLogOfTheOtherColumnsIsNotAppendedTo();

private:
    // Owns the folder of the running test; replacing it removes the one before with its files.
    std::unique_ptr<QTemporaryDir> folder_;
};

// Qt Test calls this before each test function and each of its data rows, so no row finds a log or
// a runs file left by another.
void TestRecorder::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(folder_->path()));
}

void TestRecorder::outputsGetWhatTheLogGets_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("lines");

    // The lines are those of the first 7, the first 9 and the last 7; a value seen earlier counts
    // as a change when it returns.
    QTest::newRow("a change makes a line, the same reading again none")
        << QList<int>{7, 7, 9, 9, 7} << 3;
    QTest::newRow("a span without readings is one line") << QList<int>{7, -1, -1, 7} << 3;
}

void TestRecorder::outputsGetWhatTheLogGets()
{
    QFETCH(const QList<int>, values);
    QFETCH(const int, lines);

    std::ostringstream diagnostics;
    Recorder recorder(CommandLine(), diagnostics);
    QVERIFY(recorder.openLog("werte.csv", true));
    QStringList told;
    std::string toldLines;
    // Both outputs are direct connections, which Qt calls in the order they were made. The name is
    // captured by copy because the loop variable is gone by the time a reading arrives.
    for (const QString output : {"first", "second"}) {
        QObject::connect(
            &recorder, &Recorder::recorded,
            [&, output](const RecordEntry &entry, std::string_view line) {
                told.append(QStringLiteral("%1 %2").arg(output).arg(msecsOf(entry.time) - Start));
                // One output's lines are enough to compare with the file; gathering both would
                // hold every line twice.
                if (output == QLatin1String("first"))
                    toldLines += line;
            });
    }
    recorder.pollingStarted();
    for (const RecordEntry &entry : entries(values))
        recorder.record(entry);

    // Both outputs hear of a reading before either hears of the next: "first 0", "second 0",
    // "first 1000", "second 1000" and so on, also for readings that make no line.
    QStringList expected;
    for (qsizetype n = 0; n < values.size(); ++n)
        expected << QStringLiteral("first %1").arg(1000 * n)
                 << QStringLiteral("second %1").arg(1000 * n);
    QCOMPARE(told, expected);
    QCOMPARE(QByteArray::fromStdString(toldLines).count('\n'), lines);
    // The outputs get each line complete with its line end, so the header and the lines joined are
    // the file byte for byte.
    QCOMPARE(fileContents("werte.csv"), QByteArray::fromStdString(logHeader() + toldLines));
    QCOMPARE(diagnostics.str(), std::string());
}

// A record played through at once writes its file in large pieces, but every output still
// hears of each reading as it is recorded.
void TestRecorder::gatheredLinesReachTheOutputsAtOnce()
{
    Recorder recorder{CommandLine()};
    QVERIFY(recorder.openLog("werte.csv", true));
    std::string toldLines;
    QObject::connect(&recorder, &Recorder::recorded,
                     [&](const RecordEntry &, std::string_view line) { toldLines += line; });
    recorder.pollingStarted();
    // From here on lines stay in memory. The header went to the file before that, which is why the
    // check ahead of flush() finds it there alone, although the output has already had all three
    // lines.
    recorder.gatherLines();
    for (const RecordEntry &entry : entries({1, 2, 3}))
        recorder.record(entry);
    QCOMPARE(QByteArray::fromStdString(toldLines).count('\n'), 3);
    QCOMPARE(fileContents("werte.csv"), QByteArray::fromStdString(logHeader()));
    // Until this call a reader of the file does not see the gathered lines.
    recorder.flush();
    QCOMPARE(fileContents("werte.csv"), QByteArray::fromStdString(logHeader() + toldLines));
}

// Without a log, as --on-change alone asks for: each line runs the command once, a reading
// that makes no line runs nothing.
void TestRecorder::onChangeRunsForEachLine()
{
    CommandLine commandLine;
    // The command appends, so a run too many or too few shows in the file, as does a wrong order.
    commandLine.onChange =
        QStringLiteral(R"(printf '%s|%s\n' "$PORTLAMPEN_VALUE" "$PORTLAMPEN_LAMPS" >> runs)");
    std::ostringstream diagnostics;
    Recorder recorder(commandLine, diagnostics);
    recorder.pollingStarted();
    for (const RecordEntry &entry : entries({7, 7, 9, -1})) {
        recorder.record(entry);
        // Waits for the shell started by this entry; otherwise the file could be read before the
        // command has written to it, or two commands could overlap.
        recorder.awaitCommand();
    }
    // The second 7 ran nothing. The read that gave nothing runs the command too, with an empty
    // value and lamp 5.
    QCOMPARE(fileContents("runs"), QByteArray("7|123\n9|1\n|5\n"));
    QCOMPARE(diagnostics.str(), std::string());
    // The command's own file is the only one: without openLog no log is created.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{"runs"});
}

namespace {

CommandLine withAckInterrupt()
{
    CommandLine commandLine;
    commandLine.ackInterrupt = true;
    return commandLine;
}

// Takes the entry by copy, so the list it came from keeps its entry without interrupts. The
// interrupt's time is set 250 µs after the entry's, which keeps the two apart.
RecordEntry wokenBy(std::uint32_t count, RecordEntry entry)
{
    entry.ackInterrupts = AckInterrupts{entry.time + 250us, count};
    return entry;
}

} // namespace

// Unchanged or not, each wake-up is a line with its count, and the lines of reads count 0:
// summed, the column is what the kernel counted.
void TestRecorder::eachWakeUpByTheInterruptMakesALine()
{
    CommandLine commandLine = withAckInterrupt();
    commandLine.onChange = QStringLiteral(R"(printf '%s ' "$PORTLAMPEN_ACK_INTERRUPTS" >> runs)");
    std::ostringstream diagnostics;
    Recorder recorder(commandLine, diagnostics);
    QVERIFY(recorder.openLog("werte.csv", true));
    recorder.pollingStarted();
    // The entries cover both kinds of repeat: the second and third 7 are wake-ups and make lines,
    // while the second 9 is a plain read and makes none.
    const QList<RecordEntry> read = entries({7, 7, 7, 9, 9, -1});
    for (const RecordEntry &entry : {read[0], wokenBy(1, read[1]), wokenBy(3, read[2]), read[3],
                                     read[4], wokenBy(2, read[5])}) {
        recorder.record(entry);
        recorder.awaitCommand();
    }

    const QByteArray log = fileContents("werte.csv");
    // Written out in full instead of taken from logHeader(), so a renamed or moved column fails
    // here.
    QVERIFY(log.startsWith("time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,"
                           "pin15_error,lamps,ack_interrupts\n"));
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(log.toStdString(), records);
    QCOMPARE(reader.columns(), LogColumns::AckInterrupts);
    QCOMPARE(reader.skippedLines(), 0);
    QList<std::pair<int, int>> lines;
    // A record without a value becomes -1, the same mark that entries() takes.
    for (const LogRecord &record : records)
        lines.append({record.value ? *record.value : -1, int(record.ackInterrupts)});
    // Six entries give five lines, and their counts 0 + 1 + 3 + 0 + 2 come to the 6 interrupts put
    // in.
    QCOMPARE(lines, (QList<std::pair<int, int>>{{7, 0}, {7, 1}, {7, 3}, {9, 0}, {-1, 2}}));
    // At the time of the wake-up, as the log's milliseconds give it.
    QCOMPARE(records[1].time, read[1].time);
    // The command runs once for each of the five lines and is given the same count as the log.
    QCOMPARE(fileContents("runs"), QByteArray("0 1 3 0 2 "));
    QCOMPARE(diagnostics.str(), std::string());
}

void TestRecorder::timesHaveTheDecimalsOfTheRecord_data()
{
    QTest::addColumn<bool>("ackInterrupt");
    QTest::addColumn<int>("asRecorded"); // -1: taken now; else the LogTimes played again
    QTest::addColumn<QByteArray>("time");

    // The column is a plain int so that -1 can stand beside the enum's values; the test casts the
    // others back to LogTimes.
    const int milliseconds = int(LogTimes::Milliseconds);
    const int microseconds = int(LogTimes::Microseconds);
    QTest::newRow("ticks and samples: milliseconds")
        << false << -1 << QByteArray("2026-12-14T08:15:02.123+01:00,");
    QTest::newRow("--ack-interrupt: microseconds")
        << true << -1 << QByteArray("2026-12-14T08:15:02.123250+01:00,");
    QTest::newRow("played again: milliseconds as recorded")
        << false << milliseconds << QByteArray("2026-12-14T08:15:02.123+01:00,");
    QTest::newRow("played again: microseconds as recorded")
        << false << microseconds << QByteArray("2026-12-14T08:15:02.123250+01:00,");
}

// A log of --ack-interrupt writes its times to the microsecond, as its wake-ups are taken; a
// record played again writes each time as it was written.
void TestRecorder::timesHaveTheDecimalsOfTheRecord()
{
    QFETCH(bool, ackInterrupt);
    QFETCH(int, asRecorded);
    QFETCH(QByteArray, time);

    CommandLine commandLine;
    commandLine.ackInterrupt = ackInterrupt;
    Recorder recorder(commandLine);
    QVERIFY(recorder.openLog("werte.csv", true));
    recorder.pollingStarted();
    // QDateTime goes no finer than milliseconds, so the 250 µs are added to the time point: .123
    // becomes .123250, and a log in milliseconds cuts it back to .123.
    RecordEntry entry{atMsecs(QDateTime::fromString(QStringLiteral("2026-12-14T08:15:02.123+01:00"),
                                                    Qt::ISODateWithMs)
                                  .toMSecsSinceEpoch()) +
                          250us,
                      PortReading(9), LampSet(2), 3600};
    if (asRecorded >= 0)
        entry.digits = LogTimes(asRecorded);
    recorder.record(entry);

    const QList<QByteArray> lines = fileContents("werte.csv").split('\n');
    // The header, the one line and the empty piece after the last line end.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].startsWith(time), lines[1].constData());
}

void TestRecorder::aLogOfTheOtherColumnsIsNotAppendedTo_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("ackInterrupt");
    QTest::addColumn<QString>("refusal"); // empty: appended to

    // Bare headers serve as logs in the two refused rows: the header alone decides, even with no
    // line below it.
    const QByteArray plain = QByteArray::fromStdString(logHeader());
    const QByteArray withThem = QByteArray::fromStdString(logHeader(LogColumns::AckInterrupts));
    QTest::newRow("a log without them, appended to without them")
        << plain + "2026-12-14T08:15:02.123+01:00,88,1,1,0,1,1,2\n"
        << false << "";
    QTest::newRow("a log of --ack-interrupt, appended to with it")
        << withThem + "2026-12-14T08:15:02.123+01:00,88,1,1,0,1,1,2,1\n"
        << true << "";
    // With no header there is nothing to contradict, so the file is accepted and gets the columns
    // of this run.
    QTest::newRow("an empty file gets the header of the interrupts") << QByteArray() << true << "";
    QTest::newRow("a log without them, with --ack-interrupt")
        << plain << true
        << "portlampen: cannot append to the log file \"werte.csv\": its lines have no column "
           "ack_interrupts, which --ack-interrupt writes; name another file\n";
    QTest::newRow("a log of --ack-interrupt, without it")
        << withThem << false
        << "portlampen: cannot append to the log file \"werte.csv\": it is a log of "
           "--ack-interrupt, whose lines have a column ack_interrupts; append to it with "
           "--ack-interrupt, or name another file\n";
}

// Its readers would skip every line of the other columns.
void TestRecorder::aLogOfTheOtherColumnsIsNotAppendedTo()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, ackInterrupt);
    QFETCH(QString, refusal);
    QVERIFY(writeFile("werte.csv", before));
    CommandLine commandLine;
    commandLine.ackInterrupt = ackInterrupt;
    Recorder recorder(commandLine);
    std::ostringstream said;
    // The recorder was given no stream, and its refusal is expected on std::cerr. The old buffer
    // is put back before the first check, since a failing check returns at once and would leave
    // std::cerr writing to a destroyed stream.
    std::streambuf *const standardError = std::cerr.rdbuf(said.rdbuf());
    const bool opened = recorder.openLog("werte.csv", true);
    std::cerr.rdbuf(standardError);

    QCOMPARE(QString::fromStdString(said.str()), refusal);
    QCOMPARE(opened, refusal.isEmpty());
    const QByteArray header = QByteArray::fromStdString(
        logHeader(ackInterrupt ? LogColumns::AckInterrupts : LogColumns::Plain));
    // Nothing is recorded here, so the header written to an empty file is the only change; a
    // refused log must keep every byte.
    QCOMPARE(fileContents("werte.csv"), before.isEmpty() && opened ? header : before);
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
