// The program with --mqtt against a real broker, Debian's mosquitto on 127.0.0.1: what a
// replay without a window leaves on the broker, the start it refuses, the last will of a program
// that is killed, a broker away for ten seconds while it reads, and a password that shows
// nowhere.
#include "log/log_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/lines_said_lost.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mqtt_subscriber.h"
#include "tests/support/program_output.h"
#include "tests/support/retained_bench.h"
#include "tests/support/signal_process.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

const QString Log = QStringLiteral("portlampen/bench1/log");
const QString State = QStringLiteral("portlampen/bench1/state");
const QString Availability = QStringLiteral("portlampen/bench1/availability");
const QByteArray Table = "7\n1\n120\n13\n";
const QByteArray Password = "Kabel-7-Sch\xc3\xbctz";

// Beyond its queue of 1000, the broker would drop what a subscriber of the test's has not taken
// yet.
const QStringList Anyone{"allow_anonymous true", "max_queued_messages 0"};

// The program in a folder of its own with the table Table, what it says on standard error
// gathered as it comes.
struct Bench
{
    QTemporaryDir folder;
    QProcess process;
    QByteArray standardError;

    explicit Bench(const QProcessEnvironment &environment = offscreen())
    {
        process.setWorkingDirectory(folder.path());
        process.setProcessEnvironment(environment);
        writeFile(folder.filePath("werte.dat"), Table);
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { standardError += process.readAllStandardError(); });
    }
    ~Bench()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    void start(const QStringList &arguments) { process.start(PORTLAMPEN_PROGRAM, arguments); }
    bool signal(int number) { return signalProcess(process, number); }
    QStringList said() const { return programLines(standardError); }
    // The lines of a log in the folder after its header, without their line ends.
    QList<QByteArray> logLines(const QString &name) const
    {
        QList<QByteArray> lines = fileContents(folder.filePath(name)).split('\n').mid(1);
        lines.removeAll(QByteArray());
        return lines;
    }
};

QString url(const MosquittoBroker &broker, const QString &user = {})
{
    return "mqtt://" + (user.isEmpty() ? QString() : user + '@') +
           QStringLiteral("127.0.0.1:%1").arg(broker.port());
}

QString at(const MosquittoBroker &broker, const QString &user = {})
{
    return "the MQTT broker at " + url(broker, user);
}

// A record of the values with their lamps, "120:13", a second apart.
QByteArray record(const QStringList &lines)
{
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 15, 2, 123), QTimeZone(3600));
    std::string log = logHeader();
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QDateTime time = start.addSecs(n);
        const QString value = lines[n].section(u':', 0, 0);
        LampSet lamps;
        for (const QChar digit : lines[n].section(u':', 1))
            lamps.set(std::size_t(digit.digitValue() - 1));
        log += value == "-" ? noReadingLine(time, lamps) : logLine(time, value.toInt(), lamps);
    }
    return QByteArray::fromStdString(log);
}

// Each time of the log's lines in milliseconds of its day; the lines are all of one day.
QList<int> timesOfDay(const QList<QByteArray> &lines)
{
    QList<int> times;
    for (const QByteArray &line : lines)
        times << QTime::fromString(QString::fromLatin1(line.mid(11, 12)), "HH:mm:ss.zzz")
                     .msecsSinceStartOfDay();
    return times;
}

} // namespace

class TestMqttOption : public QObject
{
    Q_OBJECT

private slots:
    void refusedWithoutAWindow_data();
    void refusedWithoutAWindow();
    void aReplayLeavesItsStateOnTheBroker_data();
    void aReplayLeavesItsStateOnTheBroker();
    void aReplayFasterThanTheBrokerCountsWhatItDrops();
    void lastWillWhenKilled_data();
    void lastWillWhenKilled();
    void brokerAwayForTenSeconds();
    void passwordShowsNowhere_data();
    void passwordShowsNowhere();
};

void TestMqttOption::refusedWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments"); // %1 the broker's port
    QTest::addColumn<QString>("line");

    // A log given too would be opened after the broker's check: it must not be made.
    const QStringList andLog{"--log", "neu.csv"};
    QTest::newRow("a bad URL, values from standard input")
        << QStringList{"--no-window", "--replay", "-", "--mqtt", "broker:1883"} + andLog
        << "portlampen: --mqtt takes mqtt://[user@]host[:port][/prefix] or mqtts://..., not "
           "\"broker:1883\"";
    QTest::newRow("a password in the URL, a replay of a file")
        << QStringList{"--no-window", "--replay", "alt.csv", "--mqtt",
                       "mqtt://bench:Geheim-7@127.0.0.1:%1"} +
               andLog
        << "portlampen: --mqtt: a password in the URL is seen by every user of the machine; give "
           "it in a file with --mqtt-password-file";
    QTest::newRow("a password the broker refuses")
        << QStringList{"--no-window",
                       "--replay",
                       "-",
                       "--mqtt",
                       "mqtt://bench@127.0.0.1:%1",
                       "--mqtt-password-file",
                       "falsch"} +
               andLog
        << "portlampen: cannot publish to the MQTT broker at mqtt://bench@127.0.0.1:%1: it refused "
           "the user and password as not authorised";
}

// One line and exit status 2, the table untouched and no file made.
void TestMqttOption::refusedWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    QTemporaryDir passwords;
    QVERIFY(writeBrokerPasswords(passwords.filePath("passwords"), Password));
    MosquittoBroker broker(
        {"allow_anonymous false", "password_file " + passwords.filePath("passwords")});
    QVERIFY(broker.start());
    Bench bench;
    QVERIFY(writeFile(bench.folder.filePath("alt.csv"), record({"120:13"})));
    QVERIFY(writeFile(bench.folder.filePath("falsch"), "Falsch-8-Geheim\n"));
    const QStringList before = QDir(bench.folder.path()).entryList(QDir::AllEntries);
    for (QString &argument : arguments)
        argument.replace("%1", QString::number(broker.port()));

    bench.start(arguments);

    QVERIFY(bench.process.waitForFinished());
    QCOMPARE(bench.process.exitCode(), 2);
    QCOMPARE(bench.said(), QStringList{line.replace("%1", QString::number(broker.port()))});
    QVERIFY(!bench.standardError.contains("Geheim-7"));
    QCOMPARE(QDir(bench.folder.path()).entryList(QDir::AllEntries), before);
    QCOMPARE(fileContents(bench.folder.filePath("werte.dat")), Table);
}

void TestMqttOption::aReplayLeavesItsStateOnTheBroker_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("discovery");

    // The record's lamps are not today's: the table lights 1 for 7 and 13 for 120.
    QTest::newRow("readings, lit anew") << QStringList{"7:5", "120:", "3:12"} << true;
    QTest::newRow("no reading last") << QStringList{"120:13", "-:5"} << true;
    QTest::newRow("without discovery") << QStringList{"120:2", "7:"} << false;
}

// Each line of the new log on the log's topic while it plays, and once it has ended, the state
// of its last line, its lamps, the bench offline and the discovery, all retained.
void TestMqttOption::aReplayLeavesItsStateOnTheBroker()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, discovery);
    MosquittoBroker broker(Anyone);
    QVERIFY(broker.start());
    MqttSubscriber listening(broker.port());
    QVERIFY(listening.caughtUp());
    Bench bench;
    QVERIFY(writeFile(bench.folder.filePath("alt.csv"), record(lines)));
    QStringList arguments{"--no-window", "--replay",  "alt.csv",     "--log", "neu.csv",
                          "--mqtt",      url(broker), "--mqtt-name", "bench1"};
    if (!discovery)
        arguments << "--mqtt-no-discovery";

    bench.start(arguments);

    QVERIFY(bench.process.waitForFinished());
    QCOMPARE(bench.process.exitCode(), 0);
    QCOMPARE(bench.said(),
             QStringList{"portlampen: publishing to " + at(broker) + " under portlampen/bench1/"});
    const QList<QByteArray> logged = bench.logLines("neu.csv");
    QCOMPARE(logged.size(), lines.size());
    QTRY_COMPARE(listening.payloads(Log), logged);
    MqttSubscriber later(broker.port());
    QVERIFY(later.caughtUp());
    QCOMPARE(retainedBench(later, "bench1"), retainedAfter(logged.last(), "offline", discovery));
}

// Played far faster than the broker takes it: each line reaches the broker or is counted, by
// the line that says that lines were dropped or did not reach it before the end.
void TestMqttOption::aReplayFasterThanTheBrokerCountsWhatItDrops()
{
    MosquittoBroker broker(Anyone);
    QVERIFY(broker.start());
    MqttSubscriber listening(broker.port());
    QVERIFY(listening.caughtUp());
    Bench bench;
    QStringList lines;
    for (int n = 0; n < 30'000; ++n)
        lines << (n % 2 ? "7:1" : "120:13");
    QVERIFY(writeFile(bench.folder.filePath("alt.csv"), record(lines)));

    bench.start({"--no-window", "--replay", "alt.csv", "--log", "neu.csv", "--mqtt", url(broker),
                 "--mqtt-name", "bench1"});

    QVERIFY(bench.process.waitForFinished());
    QCOMPARE(bench.process.exitCode(), 0);
    const std::optional<int> counted = linesSaidLost(bench.said().mid(1), at(broker));
    QVERIFY2(counted, bench.standardError.constData());
    QVERIFY(*counted > 0);
    QCOMPARE(bench.logLines("neu.csv").size(), lines.size());
    QTRY_COMPARE(listening.payloads(Log).size() + *counted, lines.size());
    MqttSubscriber later(broker.port());
    QVERIFY(later.caughtUp());
    QCOMPARE(retainedBench(later, "bench1"),
             retainedAfter(bench.logLines("neu.csv").last(), "offline", true));
}

void TestMqttOption::lastWillWhenKilled_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("without a window") << QStringList{"--no-window", "--replay", "-"};
    // Online while its start-up notice waits for an OK.
    QTest::newRow("with the window") << QStringList{"--replay", "-"};
}

void TestMqttOption::lastWillWhenKilled()
{
    QFETCH(QStringList, arguments);
    MosquittoBroker broker(Anyone);
    QVERIFY(broker.start());
    MqttSubscriber watching(broker.port());
    QVERIFY(watching.caughtUp());
    Bench bench;
    bench.start(arguments + QStringList{"--mqtt", url(broker), "--mqtt-name", "bench1"});
    QVERIFY(bench.process.waitForStarted());
    bench.process.write("120\n");
    QTRY_VERIFY(watching.latest(Availability));
    QCOMPARE(watching.latest(Availability)->payload, "online");

    QVERIFY(bench.signal(SIGKILL));
    QVERIFY(bench.process.waitForFinished());

    QTRY_COMPARE(watching.latest(Availability)->payload, "offline");
    MqttSubscriber later(broker.port());
    QVERIFY(later.caughtUp());
    QCOMPARE(later.latest(Availability)->payload, "offline");
    QVERIFY(later.latest(Availability)->retained);
}

// While the program reads a value that changes at every tick, the broker stops for ten seconds
// and starts again without the state it kept: every tick still has its line, at its time, one
// line on standard error says the broker was lost and one that it is back, the lines of the
// outage reach it then, and the state, availability and discovery are there again.
void TestMqttOption::brokerAwayForTenSeconds()
{
    MosquittoBroker broker(Anyone);
    QVERIFY(broker.start());
    MqttSubscriber before(broker.port());
    QVERIFY(before.caughtUp());
    Bench bench;
    // A new value every 20 ms, from a process of its own.
    // A new value every 20 ms, into an input that stays open: its end would end the run.
    int next = 0;
    QTimer values;
    QObject::connect(&values, &QTimer::timeout,
                     [&] { bench.process.write(QByteArray::number(next++ % 200 + 1) + '\n'); });
    bench.start({"--no-window", "--replay", "-", "--log", "inputs.csv", "--mqtt", url(broker),
                 "--mqtt-name", "bench1"});
    QVERIFY(bench.process.waitForStarted());
    values.start(20);
    QTRY_VERIFY(before.payloads(Log).size() >= 5);

    broker.stop();
    QTRY_COMPARE(bench.said().size(), 3);
    QTest::qWait(10'000);
    QVERIFY(broker.start());
    MqttSubscriber after(broker.port());
    QVERIFY(after.caughtUp());
    QTRY_COMPARE_WITH_TIMEOUT(bench.said().size(), 4, 30'000);
    QTest::qWait(500);
    // The value stays: no line comes after those the broker keeps.
    values.stop();
    QTest::qWait(300);
    MqttSubscriber later(broker.port());
    QVERIFY(later.caughtUp());
    const QStringList kept = retainedBench(later, "bench1");
    QVERIFY(bench.signal(SIGTERM));
    QVERIFY(bench.process.waitForFinished());

    QCOMPARE(bench.process.exitCode(), 0);
    QCOMPARE(bench.said(),
             (QStringList{"portlampen: publishing to " + at(broker) + " under portlampen/bench1/",
                          "portlampen: replaying standard input, one value a line, instead of a "
                          "port",
                          "portlampen: lost " + at(broker) +
                              " (the connection was lost); trying again, and keeping the latest "
                              "10000 lines for it",
                          "portlampen: " + at(broker) + " is back"}));
    const QList<QByteArray> logged = bench.logLines("inputs.csv");
    const QList<int> times = timesOfDay(logged);
    // Each tick read a new value and wrote its line; a tick held up by the network would leave
    // a gap of two.
    int longestGap = 0;
    for (qsizetype n = 1; n < times.size(); ++n)
        longestGap = std::max(longestGap, times[n] - times[n - 1]);
    qInfo("%lld lines, the longest gap between two %d ms", qlonglong(logged.size()), longestGap);
    QVERIFY(logged.size() > 150);
    QVERIFY(longestGap < 200);
    const QList<QByteArray> published = before.payloads(Log) + after.payloads(Log);
    const QSet<QByteArray> missing = QSet<QByteArray>(logged.begin(), logged.end()) -
                                     QSet<QByteArray>(published.begin(), published.end());
    QVERIFY2(missing.isEmpty(), missing.values().value(0).constData());
    QCOMPARE(kept, retainedAfter(logged.last(), "online", true));
}

void TestMqttOption::passwordShowsNowhere_data()
{
    QTest::addColumn<bool>("credential");

    QTest::newRow("--mqtt-password-file") << false;
    QTest::newRow("the service's credential") << true;
}

// In no argument of the program's, nothing it says, not its log, not what it publishes, not
// the broker's log.
void TestMqttOption::passwordShowsNowhere()
{
    QFETCH(bool, credential);
    QTemporaryDir passwords;
    QVERIFY(writeBrokerPasswords(passwords.filePath("passwords"), Password));
    MosquittoBroker broker(
        {"allow_anonymous false", "password_file " + passwords.filePath("passwords")});
    QVERIFY(broker.start());
    MqttSubscriber watching(broker.port(), "watcher", "zuschauen");
    QVERIFY(watching.caughtUp());
    QTemporaryDir credentials;
    QVERIFY(writeFile(credentials.filePath("mqtt-password"), Password + '\n'));
    QProcessEnvironment environment = offscreen();
    QStringList arguments{"--no-window", "--replay",           "-",           "--log", "inputs.csv",
                          "--mqtt",      url(broker, "bench"), "--mqtt-name", "bench1"};
    if (credential)
        environment.insert("CREDENTIALS_DIRECTORY", credentials.path());
    else
        arguments << "--mqtt-password-file" << credentials.filePath("mqtt-password");
    Bench bench(environment);

    bench.start(arguments);

    QVERIFY(bench.process.waitForStarted());
    bench.process.write("120\n");
    QTRY_VERIFY(watching.latest(State));
    QVERIFY(!fileContents(QStringLiteral("/proc/%1/cmdline").arg(bench.process.processId()))
                 .contains(Password));
    QVERIFY(bench.signal(SIGTERM));
    QVERIFY(bench.process.waitForFinished());
    QCOMPARE(bench.process.exitCode(), 0);
    QCOMPARE(bench.said().first(),
             "portlampen: publishing to " + at(broker, "bench") + " under portlampen/bench1/");
    QVERIFY(!bench.standardError.contains(Password));
    QCOMPARE(bench.logLines("inputs.csv").size(), 1);
    QVERIFY(!fileContents(bench.folder.filePath("inputs.csv")).contains(Password));
    QVERIFY(!broker.log().isEmpty());
    QVERIFY(!broker.log().contains(Password));
    QTRY_COMPARE(watching.latest(Availability)->payload, "offline");
    for (const MqttSubscriber::Received &message : watching.received())
        QVERIFY(!message.payload.contains(Password));
}

QTEST_GUILESS_MAIN(TestMqttOption)
#include "tst_mqtt_option.moc"
