// The record every reading goes to: the log's lines, each output told of every reading with
// the same line, in the order the outputs were plugged in, and the --on-change command the
// command line asks for, run by the real shell.
#include "log/log_line.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/record_times.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

namespace {

constexpr std::int64_t Start = 1'797'000'000'000;

// The readings given, a second apart; -1 for a read that gave nothing.
QList<RecordEntry> entries(const QList<int> &values)
{
    QList<RecordEntry> result;
    for (const int value : values) {
        const PortReading reading =
            value < 0 ? PortReading(NoReading::NoAnswerInTime) : PortReading(std::uint8_t(value));
        result.append(
            {atMsecs(Start + 1000 * result.size()), reading, LampSet(value < 0 ? 16 : value % 8)});
    }
    return result;
}

} // namespace

class TestRecorder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void outputsGetWhatTheLogGets_data();
    void outputsGetWhatTheLogGets();
    void gatheredLinesReachTheOutputsAtOnce();
    void onChangeRunsForEachLine();

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestRecorder::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(folder_->path()));
}

void TestRecorder::outputsGetWhatTheLogGets_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("lines");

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
    for (const QString output : {"first", "second"}) {
        QObject::connect(
            &recorder, &Recorder::recorded,
            [&, output](const RecordEntry &entry, std::string_view line) {
                told.append(QStringLiteral("%1 %2").arg(output).arg(msecsOf(entry.time) - Start));
                if (output == QLatin1String("first"))
                    toldLines += line;
            });
    }
    recorder.pollingStarted();
    for (const RecordEntry &entry : entries(values))
        recorder.record(entry);

    QStringList expected;
    for (qsizetype n = 0; n < values.size(); ++n)
        expected << QStringLiteral("first %1").arg(1000 * n)
                 << QStringLiteral("second %1").arg(1000 * n);
    QCOMPARE(told, expected);
    QCOMPARE(QByteArray::fromStdString(toldLines).count('\n'), lines);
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
    recorder.gatherLines();
    for (const RecordEntry &entry : entries({1, 2, 3}))
        recorder.record(entry);
    QCOMPARE(QByteArray::fromStdString(toldLines).count('\n'), 3);
    QCOMPARE(fileContents("werte.csv"), QByteArray::fromStdString(logHeader()));
    recorder.flush();
    QCOMPARE(fileContents("werte.csv"), QByteArray::fromStdString(logHeader() + toldLines));
}

// Without a log, as --on-change alone asks for: each line runs the command once, a reading
// that makes no line runs nothing.
void TestRecorder::onChangeRunsForEachLine()
{
    CommandLine commandLine;
    commandLine.onChange =
        QStringLiteral(R"(printf '%s|%s\n' "$PORTLAMPEN_VALUE" "$PORTLAMPEN_LAMPS" >> runs)");
    std::ostringstream diagnostics;
    Recorder recorder(commandLine, diagnostics);
    recorder.pollingStarted();
    for (const RecordEntry &entry : entries({7, 7, 9, -1})) {
        recorder.record(entry);
        recorder.awaitCommand();
    }
    QCOMPARE(fileContents("runs"), QByteArray("7|123\n9|1\n|5\n"));
    QCOMPARE(diagnostics.str(), std::string());
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{"runs"});
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
