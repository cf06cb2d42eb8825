// The program started with --no-window: no display, values from standard input (--replay -),
// the log on standard output or in a file, and the signals a service gets.
#include "tests/support/file_contents.h"
#include "tests/support/log_values_and_lamps.h"
#include "tests/support/notify_socket.h"
#include "tests/support/program_output.h"
#include "tests/support/signal_process.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QByteArray Header =
    "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps\n";

// The value and lamps columns of a log's lines after its header.
struct NoWindowProgram
{
    QTemporaryDir folder;
    QProcess process;
    QByteArray standardError;

    explicit NoWindowProgram(const QProcessEnvironment &environment)
    {
        process.setWorkingDirectory(folder.path());
        process.setProcessEnvironment(environment);
        writeFile(folder.filePath("werte.dat"), "7\n1\n120\n13\n");
    }

    void start(const QStringList &arguments)
    {
        process.start(PORTLAMPEN_PROGRAM, QStringList{"--no-window", "--replay", "-"} + arguments);
    }

    void give(const QByteArray &value) { process.write(value + '\n'); }

    QStringList said()
    {
        standardError += process.readAllStandardError();
        return programLines(standardError);
    }
};

// An environment without any display, nor a platform Qt could load.
QProcessEnvironment withoutDisplay(bool platformNamed)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    if (platformNamed) {
        environment.insert("QT_QPA_PLATFORM", "no-such-platform");
        environment.insert("QT_PLUGIN_PATH", "/nonexistent");
    }
    return environment;
}

} // namespace

class TestNoWindowOption : public QObject
{
    Q_OBJECT

private slots:
    void sigtermEndsAfterTheLastLine_data();
    void sigtermEndsAfterTheLastLine();
    void sighupAfterMoveStartsNewFile();
    void reEvaluationKeepsTheRecordedTimes();
    void reEvaluationKeepsMicroseconds();
    void standardInputToItsEnd_data();
    void standardInputToItsEnd();
    void stopLetsTheCommandEnd_data();
    void stopLetsTheCommandEnd();
    void commandOutputBounded_data();
    void commandOutputBounded();
    void windowOptionsRefused_data();
    void windowOptionsRefused();
    void runsWithoutWindowLibrariesInTheStartedProcess();
    void closedStandardOutputSeenThroughTheHandOver();
    void programWithoutWindowMissing();
};

void TestNoWindowOption::sigtermEndsAfterTheLastLine_data()
{
    QTest::addColumn<bool>("platformNamed");
    QTest::addColumn<int>("signal");

    QTest::newRow("no display variables, SIGTERM") << false << int(SIGTERM);
    QTest::newRow("a platform that cannot load, SIGINT") << true << int(SIGINT);
}

void TestNoWindowOption::sigtermEndsAfterTheLastLine()
{
    QFETCH(bool, platformNamed);
    QFETCH(int, signal);

    NoWindowProgram program(withoutDisplay(platformNamed));
    program.start({});
    QVERIFY(program.process.waitForStarted());
    QByteArray log;
    program.give("7");
    QTRY_COMPARE(valuesAndLamps(log += program.process.readAllStandardOutput()),
                 QStringList{"7|1"});
    program.give("120");
    QTRY_COMPARE(valuesAndLamps(log += program.process.readAllStandardOutput()),
                 (QStringList{"7|1", "120|13"}));

    QVERIFY(signalProcess(program.process, signal));
    QVERIFY(program.process.waitForFinished());
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    log += program.process.readAllStandardOutput();
    QVERIFY(log.startsWith(Header));
    QCOMPARE(valuesAndLamps(log), (QStringList{"7|1", "120|13"}));
    QCOMPARE(program.said(), QStringList{"portlampen: replaying standard input, one value a line, "
                                         "instead of a port"});
    QCOMPARE(fileContents(program.folder.filePath("werte.dat")), QByteArray("7\n1\n120\n13\n"));
}

void TestNoWindowOption::sighupAfterMoveStartsNewFile()
{
    NoWindowProgram program(withoutDisplay(false));
    const QString logName = program.folder.filePath("inputs.csv");
    program.start({"--log", "inputs.csv"});
    QVERIFY(program.process.waitForStarted());
    program.give("7");
    QTRY_COMPARE(valuesAndLamps(fileContents(logName)), QStringList{"7|1"});

    // logrotate's create: the log moved away, then the program told.
    QVERIFY(QFile::rename(logName, logName + ".1"));
    QVERIFY(signalProcess(program.process, SIGHUP));
    QTRY_COMPARE(program.said().size(), 2);
    QCOMPARE(program.said().last(), "portlampen: SIGHUP: opened the log \"inputs.csv\" again; "
                                    "read 2 rows of werte.dat");
    program.give("120");
    QTRY_COMPARE(valuesAndLamps(fileContents(logName)), QStringList{"120|13"});

    QVERIFY(signalProcess(program.process, SIGTERM));
    QVERIFY(program.process.waitForFinished());
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY(fileContents(logName).startsWith(Header));
    QVERIFY(fileContents(logName + ".1").startsWith(Header));
    QCOMPARE(valuesAndLamps(fileContents(logName + ".1")), QStringList{"7|1"});
}

void TestNoWindowOption::standardInputToItsEnd_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("the log on standard output") << QStringList{};
    QTest::newRow("a command on every change")
        << QStringList{"--on-change", R"(echo "$PORTLAMPEN_VALUE" >>ran)"};
}

// Without a window nobody watches standard input: every value is a line, none is lost between
// two ticks, and the end of the input ends the run once the last command has run.
void TestNoWindowOption::standardInputToItsEnd()
{
    QFETCH(QStringList, arguments);

    NoWindowProgram program(withoutDisplay(false));
    program.start(arguments);
    QVERIFY(program.process.waitForStarted());
    QStringList expected;
    for (int value = 0; value < 200; ++value) {
        program.give(QByteArray::number(value));
        expected.append(QString::number(value) + (value == 7 ? "|1" : value == 120 ? "|13" : "|"));
    }
    program.process.closeWriteChannel();
    QVERIFY(program.process.waitForFinished());

    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    const QByteArray log = program.process.readAllStandardOutput();
    QVERIFY(log.startsWith(Header));
    QCOMPARE(valuesAndLamps(log), expected);
    if (!arguments.isEmpty())
        QCOMPARE(fileContents(program.folder.filePath("ran")).split('\n').rbegin()[1], "199");
}

void TestNoWindowOption::stopLetsTheCommandEnd_data()
{
    QTest::addColumn<bool>("fromPort");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("ended");

    // No port here: its one line is one without a reading, which lights no lamp.
    QTest::newRow("a port, SIGTERM") << true << int(SIGTERM) << "portlampen: on-change: ended |";
    QTest::newRow("standard input, SIGINT")
        << false << int(SIGINT) << "portlampen: on-change: ended 7|1";
}

void TestNoWindowOption::stopLetsTheCommandEnd()
{
    QFETCH(bool, fromPort);
    QFETCH(int, signal);
    QFETCH(QString, ended);

    NoWindowProgram program(withoutDisplay(false));
    const QStringList onChange{
        "--on-change",
        R"(touch started; sleep 1; echo "ended $PORTLAMPEN_VALUE|$PORTLAMPEN_LAMPS")"};
    if (fromPort) {
        program.process.start(PORTLAMPEN_PROGRAM, QStringList{"--no-window"} + onChange);
    } else {
        program.start(onChange);
        program.give("7");
    }
    QTRY_VERIFY(QFile::exists(program.folder.filePath("started")));

    QVERIFY(signalProcess(program.process, signal));
    QVERIFY(program.process.waitForFinished());
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY2(program.said().contains(ended), qPrintable(program.said().join('\n')));
}

void TestNoWindowOption::commandOutputBounded_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("lines");

    QTest::newRow("yes, to its millionth line")
        << "yes | head -n 1000000"
        << "portlampen: on-change: y"
        << "portlampen: on-change: left out 999900 more lines (1999800 bytes) that the command "
           "printed in this run: a run passes on 100 lines at most"
        << 101;
    QTest::newRow("200 MB without a line end")
        << R"(head -c 200000000 /dev/zero | tr '\0' a)"
        << "portlampen: on-change: " + QString(1000, 'a') +
               " [... 199999000 more bytes of this line left out]"
        << "portlampen: on-change: " + QString(1000, 'a') +
               " [... 199999000 more bytes of this line left out]"
        << 1;
}

// What the program keeps of a command's output is bounded, not only what it says: its peak
// memory stays far below what the command printed.
void TestNoWindowOption::commandOutputBounded()
{
    QFETCH(QString, command);
    QFETCH(QString, firstLine);
    QFETCH(QString, lastLine);
    QFETCH(int, lines);

    NoWindowProgram program(withoutDisplay(false));
    program.start({"--on-change", command});
    program.give("7");
    const auto onChange = [&] {
        return program.said().filter(QRegularExpression("^portlampen: on-change: "));
    };
    QTRY_VERIFY_WITH_TIMEOUT(!onChange().isEmpty() && onChange().last() == lastLine, 60'000);

    QCOMPARE(onChange().size(), lines);
    QCOMPARE(onChange().first(), firstLine);
    QVERIFY(program.standardError.size() < 16 * 1024);
    const QByteArray status =
        fileContents(QStringLiteral("/proc/%1/status").arg(program.process.processId()));
    const QRegularExpressionMatch peak =
        QRegularExpression("VmHWM:\\s+(\\d+) kB").match(QString::fromLatin1(status));
    QVERIFY(peak.hasMatch());
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps what is freed in a quarantine of 256 MB: the peak then says nothing
    // of what the program keeps.
    QVERIFY2(peak.captured(1).toInt() < 100 * 1024, qPrintable(peak.captured(0)));
#endif

    QVERIFY(signalProcess(program.process, SIGTERM));
    QVERIFY(program.process.waitForFinished());
    QCOMPARE(program.process.exitCode(), 0);
}

// Recorded in Kathmandu (+05:45) and in Berlin across the end of summer time, lit again in New
// York: the new log differs from the old in the lamps alone, as diff would show them.
void TestNoWindowOption::reEvaluationKeepsTheRecordedTimes()
{
    const QByteArray recorded = Header + "2026-12-14T13:45:00.000+05:45,7,0,1,0,0,0,1\n"
                                         "2026-12-14T13:45:00.120+05:45,8,0,1,0,0,1,\n"
                                         "2026-12-14T13:45:01.000+05:45,,,,,,,5\n"
                                         "2026-10-25T02:59:59.999+02:00,7,0,1,0,0,0,1\n"
                                         "2026-10-25T02:00:00.000+01:00,120,1,1,1,1,1,\n";
    const QByteArray relit = Header + "2026-12-14T13:45:00.000+05:45,7,0,1,0,0,0,1\n"
                                      "2026-12-14T13:45:00.120+05:45,8,0,1,0,0,1,\n"
                                      "2026-12-14T13:45:01.000+05:45,,,,,,,\n"
                                      "2026-10-25T02:59:59.999+02:00,7,0,1,0,0,0,1\n"
                                      "2026-10-25T02:00:00.000+01:00,120,1,1,1,1,1,13\n";
    QProcessEnvironment environment = withoutDisplay(false);
    environment.insert("TZ", "America/New_York");
    NoWindowProgram program(environment);
    QVERIFY(writeFile(program.folder.filePath("alt.csv"), recorded));
    program.process.start(PORTLAMPEN_PROGRAM,
                          {"--no-window", "--replay", "alt.csv", "--log", "neu.csv"});
    QVERIFY(program.process.waitForFinished());
    QCOMPARE(program.process.exitCode(), 0);
    QCOMPARE(fileContents(program.folder.filePath("neu.csv")), relit);
    QCOMPARE(fileContents(program.folder.filePath("alt.csv")), recorded);
}

// A log of --ack-interrupt, its times to the microsecond, lit again: each time as it was
// written, six decimals, which pandas reads to the microsecond, and each wake-up's count.
void TestNoWindowOption::reEvaluationKeepsMicroseconds()
{
    const QByteArray recorded = Header.chopped(1) + ",ack_interrupts\n" +
                                "2026-12-14T08:15:02.000000+01:00,7,0,1,0,0,0,1,0\n"
                                "2026-12-14T08:15:02.000250+01:00,71,1,1,0,0,0,1,1\n"
                                "2026-12-14T08:15:02.001999+01:00,7,0,1,0,0,0,1,2\n"
                                "2026-12-14T08:15:02.100000+01:00,,,,,,,5,0\n";
    const QByteArray relit = Header.chopped(1) + ",ack_interrupts\n" +
                             "2026-12-14T08:15:02.000000+01:00,7,0,1,0,0,0,1,0\n"
                             "2026-12-14T08:15:02.000250+01:00,71,1,1,0,0,0,,1\n"
                             "2026-12-14T08:15:02.001999+01:00,7,0,1,0,0,0,1,2\n"
                             "2026-12-14T08:15:02.100000+01:00,,,,,,,,0\n";
    NoWindowProgram program(withoutDisplay(false));
    QVERIFY(writeFile(program.folder.filePath("alt.csv"), recorded));
    program.process.start(PORTLAMPEN_PROGRAM,
                          {"--no-window", "--replay", "alt.csv", "--log", "neu.csv"});
    QVERIFY(program.process.waitForFinished());
    QCOMPARE(program.process.exitCode(), 0);
    QCOMPARE(program.said(), QStringList());
    QCOMPARE(fileContents(program.folder.filePath("neu.csv")), relit);

    QProcess pandas;
    pandas.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral(R"(
import sys, pandas as pd
for name in sys.argv[1:]:
    log = pd.read_csv(name, dtype={"lamps": "string"})
    times = pd.to_datetime(log["time"])
    print(" ".join(str(d // pd.Timedelta(microseconds=1)) for d in times - times[0]))
)"),
                  program.folder.filePath("alt.csv"), program.folder.filePath("neu.csv")});
    QVERIFY(pandas.waitForFinished(60'000));
    if (pandas.exitCode() != 0 && pandas.readAllStandardError().contains("No module named"))
        QSKIP("pandas is not installed (python3-pandas)");
    QCOMPARE(pandas.exitCode(), 0);
    QCOMPARE(pandas.readAllStandardOutput(), "0 250 1999 100000\n0 250 1999 100000\n");
}

void TestNoWindowOption::windowOptionsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("--history") << QStringList{"--no-window", "--history"};
    QTest::newRow("--show-log") << QStringList{"--no-window", "--show-log", "inputs.csv"};
}

void TestNoWindowOption::windowOptionsRefused()
{
    QFETCH(QStringList, arguments);

    QProcess process;
    process.setProcessEnvironment(withoutDisplay(false));
    process.start(PORTLAMPEN_PROGRAM, arguments);
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(programLines(process.readAllStandardError()),
             QStringList{"portlampen: --no-window shows no window, neither \"Verlauf\" "
                         "(--history, --show-log) nor another; portlampen --help lists the "
                         "options"});
}

void TestNoWindowOption::runsWithoutWindowLibrariesInTheStartedProcess()
{
    NotifySocket serviceManager(true);
    QVERIFY(serviceManager.bound());
    QProcessEnvironment environment = withoutDisplay(false);
    environment.insert("NOTIFY_SOCKET", QString::fromLocal8Bit(serviceManager.name()));
    NoWindowProgram program(environment);
    program.start({});
    QVERIFY(program.process.waitForStarted());

    // The unit's Type=notify takes READY=1 from its main process only: the one started.
    const std::optional<NotifySocket::Message> ready = serviceManager.receive(10000);
    QVERIFY(ready);
    QCOMPARE(ready->text, QByteArray("READY=1"));
    const pid_t pid = pid_t(program.process.processId());
    QCOMPARE(ready->sender, pid);
    const QByteArray maps = fileContents(QStringLiteral("/proc/%1/maps").arg(pid));
    QVERIFY(maps.contains("libQt6Core.so"));
    QVERIFY2(!maps.contains("libQt6Gui.so") && !maps.contains("libQt6Widgets.so"),
             "the run without a window holds Qt's GUI libraries");
    QCOMPARE(fileContents(QStringLiteral("/proc/%1/comm").arg(pid)), QByteArray("portlampen\n"));

    program.give("7");
    QByteArray log;
    QTRY_COMPARE(valuesAndLamps(log += program.process.readAllStandardOutput()),
                 QStringList{"7|1"});
    ::kill(pid, SIGTERM);
    QVERIFY(program.process.waitForFinished());
    QCOMPARE(program.process.exitCode(), 0);
}

void TestNoWindowOption::closedStandardOutputSeenThroughTheHandOver()
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay(false));
    process.start("sh", {"-c", "exec \"$0\" --no-window >&-", PORTLAMPEN_PROGRAM});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(programLines(process.readAllStandardError()),
             QStringList{"portlampen: cannot write the log to standard output: it is closed"});
}

void TestNoWindowOption::programWithoutWindowMissing()
{
    // The program copied alone, without the one it hands its run over to.
    QTemporaryDir folder;
    const QString copy = folder.filePath("portlampen");
    QVERIFY(QFile::copy(PORTLAMPEN_PROGRAM, copy));
    QProcess process;
    process.setProcessEnvironment(withoutDisplay(false));
    process.start(copy, {"--no-window"});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 2);
    const QString expected =
        QFileInfo(folder.path() + "/../libexec/portlampen/portlampen").absoluteFilePath();
    QCOMPARE(programLines(process.readAllStandardError()),
             QStringList{"portlampen: cannot start the program without a window, \"" + expected +
                         "\": No such file or directory"});
}

QTEST_GUILESS_MAIN(TestNoWindowOption)
#include "tst_no_window_option.moc"
