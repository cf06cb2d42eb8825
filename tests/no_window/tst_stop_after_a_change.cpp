// The run without a window stopped or killed right after a change of the port: a line reaches
// the log as soon as its change was read, a clean stop writes every line read before it, and a
// crash loses at most the line being written. The run is the program's own (NoWindowRun under
// recordUntilTheEnd), in a process of its own that this test starts from its own executable,
// over a port that a clock drives and that is sampled every millisecond, as with --sample 1;
// the signals are real.
#include "log/log_line_fields.h"
#include "no_window/no_window_run.h"
#include "no_window/record_without_window.h"
#include "platform/port/port_reader_thread.h"
#include "process/command_line.h"
#include "sources/input_source.h"
#include "sources/samples_bell.h"
#include "tests/support/fake_port_reader.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"
#include "tests/support/signal_process.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The port goes 0, then 11, 22 … 77, one step every Step from the start the run says.
constexpr std::int64_t Step = 20;
const QList<int> Values{0, 11, 22, 33, 44, 55, 66, 77};
// Time for the run to start polling before the port changes.
constexpr std::int64_t Lead = 50;

std::uint8_t valueAt(std::int64_t start, std::int64_t now)
{
    if (now < start)
        return 0;
    return std::uint8_t(Values[std::min<qsizetype>((now - start) / Step + 1, Values.size() - 1)]);
}

// The port a clock drives, sampled as --sample 1 samples one, saying when it noted changes.
class ClockedSource : public InputSource
{
public:
    explicit ClockedSource(std::int64_t start)
        : port_(
              [start] {
                  return std::make_unique<ClockedPortReader>(
                      [start](std::int64_t now) { return valueAt(start, now); });
              },
              25ms)
    {
        connect(&noted_, &SamplesBell::rung, this, &InputSource::samplesNoted);
        port_.whenNoted([this] { noted_.ring(); });
    }

    PortReader &start() override { return port_; }
    std::string startLine() const override { return "portlampen: reading a clocked port\n"; }
    QString note() const override { return {}; }
    std::optional<PortSamples> takeSamples() override { return port_.takeSamples(); }
    void pollingStarted() override { port_.startSampling(1ms); }
    void pollingStopped() override { port_.stopSampling(); }

private:
    // Goes after the port, which rings it.
    SamplesBell noted_;
    PortReaderThread port_;
};

// The process this test starts: the run without a window over the clocked port, logging to
// the file named, until a signal ends it. Says on standard output when the port starts to
// change.
int runOverAClockedPort(int &argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    CommandLine commandLine;
    commandLine.logFile = QByteArray(argv[2]);
    RecordWithoutWindow record(commandLine);
    if (!record.open(commandLine, true))
        return 2;
    const std::int64_t start = QDateTime::currentMSecsSinceEpoch() + Lead;
    ClockedSource source(start);
    std::printf("%lld\n", static_cast<long long>(start));
    std::fflush(stdout);
    NoWindowRun run(source, record.recorder());
    return recordUntilTheEnd(record, run);
}

// The values of the log's lines, in order; none for a line that is not whole.
QList<int> loggedValues(const QByteArray &log)
{
    QList<int> values;
    const QList<QByteArray> lines = log.split('\n');
    for (const QByteArray &line : lines.mid(1, lines.size() - 2)) {
        const LogLineFields fields = logLineFields(std::string_view(line.constData(), line.size()));
        values.append(fields.value.empty() ? -1 : std::stoi(std::string(fields.value)));
    }
    return values;
}

} // namespace

class TestStopAfterAChange : public QObject
{
    Q_OBJECT

private slots:
    void stopRightAfterAChange_data();
    void stopRightAfterAChange();
};

void TestStopAfterAChange::stopRightAfterAChange_data()
{
    QTest::addColumn<QList<int>>("signalsSent");
    // Milliseconds after the last change, one for each signal.
    QTest::addColumn<QList<int>>("after");

    QTest::newRow("SIGTERM 1 ms after") << QList<int>{SIGTERM} << QList<int>{1};
    QTest::newRow("SIGTERM 20 ms after") << QList<int>{SIGTERM} << QList<int>{20};
    QTest::newRow("SIGINT 1 ms after") << QList<int>{SIGINT} << QList<int>{1};
    QTest::newRow("SIGINT 10 ms after") << QList<int>{SIGINT} << QList<int>{10};
    // logrotate's SIGHUP opens the log again just before the stop.
    QTest::newRow("SIGHUP 1 ms after, SIGTERM 2 ms after")
        << QList<int>{SIGHUP, SIGTERM} << QList<int>{1, 2};
    QTest::newRow("SIGHUP 10 ms after, SIGTERM 20 ms after")
        << QList<int>{SIGHUP, SIGTERM} << QList<int>{10, 20};
    // A crash loses at most the line being written: the last, as it happened just before.
    QTest::newRow("SIGKILL 1 ms after") << QList<int>{SIGKILL} << QList<int>{1};
    QTest::newRow("SIGKILL 5 ms after") << QList<int>{SIGKILL} << QList<int>{5};
    QTest::newRow("SIGKILL 20 ms after") << QList<int>{SIGKILL} << QList<int>{20};
}

void TestStopAfterAChange::stopRightAfterAChange()
{
    QFETCH(QList<int>, signalsSent);
    QFETCH(QList<int>, after);
    const bool killed = signalsSent.contains(SIGKILL);
    const QString reopened = QStringLiteral(
        "portlampen: SIGHUP: opened the log \"w.csv\" again; read 1 row of werte.dat");

    // The moment of the stop against the tick's 100 ms differs from run to run.
    for (int run = 0; run < 6; ++run) {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("werte.dat"), "77\n5\n"));
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(QCoreApplication::applicationFilePath(),
                      {"--run-over-a-clocked-port", "w.csv"});
        process.setReadChannel(QProcess::StandardOutput);
        QVERIFY(process.waitForReadyRead());
        const std::int64_t start = process.readAllStandardOutput().trimmed().toLongLong();
        const std::int64_t lastChange = start + Step * (Values.size() - 2);
        QVERIFY2(QDateTime::currentMSecsSinceEpoch() < start, "the run took too long to start");
        QByteArray standardError;
        for (qsizetype n = 0; n < signalsSent.size(); ++n) {
            std::this_thread::sleep_until(std::chrono::system_clock::time_point(
                std::chrono::milliseconds(lastChange + after[n])));
            QVERIFY(signalProcess(process, signalsSent[n]));
            // Signals that come at once are taken the last first.
            if (signalsSent[n] == SIGHUP) {
                process.setReadChannel(QProcess::StandardError);
                QVERIFY(waitForProgramLines(process, 2, standardError).contains(reopened));
            }
        }
        QVERIFY(process.waitForFinished());

        const QByteArray log = fileContents(folder.filePath("w.csv"));
        QVERIFY2(log.endsWith('\n'), log.constData());
        const QList<int> values = loggedValues(log);
        if (killed) {
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
            QVERIFY2(values == Values || values == Values.mid(0, Values.size() - 1),
                     log.constData());
            continue;
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(values == Values, log.constData());
        QStringList expected{"portlampen: reading a clocked port"};
        if (signalsSent.contains(SIGHUP))
            expected << reopened;
        QCOMPARE(programLines(standardError + process.readAllStandardError()), expected);
    }
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--run-over-a-clocked-port") == 0)
        return runOverAClockedPort(argc, argv);
    QCoreApplication application(argc, argv);
    TestStopAfterAChange test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stop_after_a_change.moc"
