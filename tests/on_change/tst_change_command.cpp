// The --on-change command: what it is given, one run at a time, its time limit, a command that
// cannot run or fails, and the bounds of what it says. The shell is real; the clocks of the time
// limit and of the put-together report are the test's.
#include "on_change/change_command.h"
#include "tests/support/fake_deadline.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

using namespace std::chrono_literals;

namespace {

// A line as the log writes it, with the value field given.
std::string line(const std::string &value, const std::string &lamps = "13")
{
    return "2026-12-14T08:15:02.123+01:00," + value + ",1,1,1,1,1," + lamps + "\n";
}

QStringList linesOf(const std::ostringstream &diagnostics)
{
    return QString::fromStdString(diagnostics.str()).split('\n', Qt::SkipEmptyParts);
}

// What the command printed, without the prefix; and the program's own lines apart.
QStringList commandOutput(const std::ostringstream &diagnostics)
{
    QStringList output;
    for (const QString &line : linesOf(diagnostics)) {
        if (line.startsWith("portlampen: on-change: ") && !line.contains("the command"))
            output.append(line.mid(23));
    }
    return output;
}

QStringList programSaid(const std::ostringstream &diagnostics)
{
    QStringList said;
    for (const QString &line : linesOf(diagnostics)) {
        if (line.contains("the command") || line.contains("lines came") ||
            line.contains(" left out "))
            said.append(line);
    }
    return said;
}

} // namespace

class TestChangeCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void valuesOnlyInTheEnvironment_data();
    void valuesOnlyInTheEnvironment();
    void outputPrefixedLineByLine();
    void linesWhileRunningPutTogether();
    void runsPutTogetherCountEveryInterrupt();
    void timeLimit_data();
    void timeLimit();
    void cannotRunSaidOncePerReason_data();
    void cannotRunSaidOncePerReason();
    void failureSaidOncePerKind_data();
    void failureSaidOncePerKind();
    void outputBoundedPerRun_data();
    void outputBoundedPerRun();
    void endlessOutputBounded();
    void putTogetherSaidAtMostOnceAPause();
    void putTogetherSumSaidAtTheEnd();

private:
    std::unique_ptr<ChangeCommand> commandWithClocks(const QString &shellCommand,
                                                     std::ostream &diagnostics);

    std::unique_ptr<QTemporaryDir> folder_;
    FakeClock clock_;
    FakeClock reportClock_;
};

void TestChangeCommand::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(folder_->path()));
    clock_ = {};
    reportClock_ = {};
}

std::unique_ptr<ChangeCommand> TestChangeCommand::commandWithClocks(const QString &shellCommand,
                                                                    std::ostream &diagnostics)
{
    return std::make_unique<ChangeCommand>(shellCommand, diagnostics,
                                           std::make_unique<FakeDeadline>(clock_),
                                           std::make_unique<FakeDeadline>(reportClock_));
}

void TestChangeCommand::valuesOnlyInTheEnvironment_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("a byte") << "120";
    QTest::newRow("command substitution") << "$(touch x)";
    QTest::newRow("backquotes") << "`touch x`";
    QTest::newRow("a second command") << "; touch x";
    QTest::newRow("quote and second command") << "'; touch x; '";
}

void TestChangeCommand::valuesOnlyInTheEnvironment()
{
    QFETCH(QString, value);

    std::ostringstream diagnostics;
    ChangeCommand command(R"(printf '%s|%s\n' "$PORTLAMPEN_VALUE" "$PORTLAMPEN_LAMPS")",
                          diagnostics, std::make_unique<FakeDeadline>(clock_));
    QSignalSpy ended(&command, &ChangeCommand::runEnded);
    command.lineLogged(line(value.toStdString()));
    QVERIFY(ended.wait());

    QCOMPARE(commandOutput(diagnostics), QStringList{value + "|13"});
    QVERIFY(!QFile::exists("x"));
}

// Both streams, a line that comes in two pieces, an empty line, and a last one without its end.
void TestChangeCommand::outputPrefixedLineByLine()
{
    std::ostringstream diagnostics;
    ChangeCommand command("echo one; echo two >&2; printf 'three '; sleep 0.2; echo four; echo; "
                          "printf five",
                          diagnostics, std::make_unique<FakeDeadline>(clock_));
    QSignalSpy ended(&command, &ChangeCommand::runEnded);
    command.lineLogged(line("120"));
    QVERIFY(ended.wait());

    QCOMPARE(linesOf(diagnostics),
             (QStringList{"portlampen: on-change: one", "portlampen: on-change: two",
                          "portlampen: on-change: three four",
                          "portlampen: on-change: ", "portlampen: on-change: five"}));
}

void TestChangeCommand::linesWhileRunningPutTogether()
{
    std::ostringstream diagnostics;
    ChangeCommand command(R"(echo "$PORTLAMPEN_VALUE $PORTLAMPEN_PREVIOUS_LAMPS")", diagnostics,
                          std::make_unique<FakeDeadline>(clock_));
    QSignalSpy ended(&command, &ChangeCommand::runEnded);
    // Whoever waits for the command's end (the end of a replay) sees it busy until the latest
    // line's run is over.
    QList<bool> busyAtEnd;
    connect(&command, &ChangeCommand::runEnded, this, [&] { busyAtEnd.append(command.busy()); });
    // The first run cannot have ended before the event loop runs.
    command.lineLogged(line("1", "1"));
    command.lineLogged(line("2", "2"));
    command.lineLogged(line("3", "3"));
    command.lineLogged(line("4", "4"));
    QTRY_COMPARE(ended.size(), 2);
    // No third run comes.
    QTest::qWait(100);

    QCOMPARE(ended.size(), 2);
    QCOMPARE(busyAtEnd, (QList<bool>{true, false}));
    QCOMPARE(commandOutput(diagnostics), (QStringList{"1 ", "4 3"}));
    QCOMPARE(programSaid(diagnostics),
             QStringList{"portlampen: on-change: 3 lines came while the command ran; it runs "
                         "once, for the latest"});
}

// With --ack-interrupt: the runs' counts add up to the log's, however the lines were put
// together.
void TestChangeCommand::runsPutTogetherCountEveryInterrupt()
{
    std::ostringstream diagnostics;
    ChangeCommand command(R"(echo "$PORTLAMPEN_VALUE $PORTLAMPEN_ACK_INTERRUPTS")", diagnostics,
                          std::make_unique<FakeDeadline>(clock_));
    QSignalSpy ended(&command, &ChangeCommand::runEnded);
    command.lineLogged(line("1", "1,2"));
    command.lineLogged(line("2", "1,0"));
    command.lineLogged(line("3", "1,3"));
    command.lineLogged(line("4", "1,1"));
    QTRY_COMPARE(ended.size(), 2);
    QTest::qWait(100);

    QCOMPARE(commandOutput(diagnostics), (QStringList{"1 2", "4 4"}));
}

void TestChangeCommand::timeLimit_data()
{
    QTest::addColumn<QString>("shellCommand");
    QTest::addColumn<int>("expiries");
    QTest::addColumn<QString>("said");

    QTest::newRow("ends on SIGTERM")
        << "echo started; sleep 60; echo never" << 1
        << "portlampen: on-change: the command ran longer than 10 s and was ended with SIGTERM";
    QTest::newRow("ignores SIGTERM")
        << "trap '' TERM; echo started; sleep 60; echo never" << 2
        << "portlampen: on-change: the command ran longer than 10 s, did not end within 2 s of "
           "SIGTERM, and was killed with SIGKILL";
}

void TestChangeCommand::timeLimit()
{
    QFETCH(QString, shellCommand);
    QFETCH(int, expiries);
    QFETCH(QString, said);

    std::ostringstream diagnostics;
    ChangeCommand command(shellCommand, diagnostics, std::make_unique<FakeDeadline>(clock_));
    QSignalSpy ended(&command, &ChangeCommand::runEnded);
    command.lineLogged(line("120"));
    QCOMPARE(clock_.waiting, std::optional<std::chrono::milliseconds>(10s));
    QTRY_COMPARE(commandOutput(diagnostics), QStringList{"started"});

    clock_.expire();
    if (expiries == 2) {
        QCOMPARE(clock_.waiting, std::optional<std::chrono::milliseconds>(2s));
        // Still running: SIGTERM alone does not end it.
        QVERIFY(!ended.wait(200));
        clock_.expire();
    }
    QVERIFY(ended.wait());

    QCOMPARE(commandOutput(diagnostics), QStringList{"started"});
    QCOMPARE(programSaid(diagnostics), QStringList{said});
    QVERIFY(!clock_.waiting);
}

void TestChangeCommand::cannotRunSaidOncePerReason_data()
{
    QTest::addColumn<QString>("shellCommand");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not found") << "portlampen-no-such-command"
                               << "portlampen: on-change: the command could not be run: not found "
                                  "(/bin/sh ended with status 127); said once";
    QTest::newRow("not executable")
        << "./not-executable"
        << "portlampen: on-change: the command could not be run: not executable (/bin/sh ended "
           "with status 126); said once";
}

void TestChangeCommand::cannotRunSaidOncePerReason()
{
    QFETCH(QString, shellCommand);
    QFETCH(QString, reason);

    QFile notExecutable("not-executable");
    QVERIFY(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.write("echo ran\n");
    notExecutable.close();

    std::ostringstream diagnostics;
    ChangeCommand command(shellCommand, diagnostics, std::make_unique<FakeDeadline>(clock_));
    QSignalSpy ended(&command, &ChangeCommand::runEnded);
    for (int change = 0; change < 3; ++change) {
        command.lineLogged(line(std::to_string(change)));
        QVERIFY(ended.wait());
    }

    QCOMPARE(programSaid(diagnostics), QStringList{reason});
    // The shell's own complaint, once as well.
    QCOMPARE(commandOutput(diagnostics).size(), 1);
}

void TestChangeCommand::failureSaidOncePerKind_data()
{
    QTest::addColumn<QString>("shellCommand");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("success") << "true" << QStringList{};
    QTest::newRow("the same status each run")
        << "exit 3"
        << QStringList{"portlampen: on-change: the command ended with status 3; said once for "
                       "each status"};
    QTest::newRow("two statuses by turns")
        << "exit $((PORTLAMPEN_VALUE % 2 + 1))"
        << QStringList{"portlampen: on-change: the command ended with status 1; said once for "
                       "each status",
                       "portlampen: on-change: the command ended with status 2; said once for "
                       "each status"};
    QTest::newRow("the shell killed")
        << "kill -KILL $$"
        << QStringList{"portlampen: on-change: the command was ended by signal 9 (SIGKILL); said "
                       "once for each signal"};
    QTest::newRow("the shell ended by SIGUSR1")
        << "kill -USR1 $$"
        << QStringList{"portlampen: on-change: the command was ended by signal 10 (SIGUSR1); "
                       "said once for each signal"};
}

void TestChangeCommand::failureSaidOncePerKind()
{
    QFETCH(QString, shellCommand);
    QFETCH(QStringList, said);

    std::ostringstream diagnostics;
    const auto command = commandWithClocks(shellCommand, diagnostics);
    QSignalSpy ended(command.get(), &ChangeCommand::runEnded);
    for (int change = 0; change < 4; ++change) {
        command->lineLogged(line(std::to_string(change)));
        QVERIFY(ended.wait());
    }

    QCOMPARE(programSaid(diagnostics), said);
}

// Whatever a command prints, a run passes on at most 100 lines of at most 1000 bytes, and says
// what it left out; the next run starts afresh.
void TestChangeCommand::outputBoundedPerRun_data()
{
    QTest::addColumn<QString>("shellCommand");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QStringList>("said");

    QStringList hundred;
    for (int number = 1; number <= 100; ++number)
        hundred.append(QString::number(number));

    QTest::newRow("100 lines pass") << "seq 100" << hundred << QStringList{};
    // 101 to 999 take four bytes each with the line end, 1000 five.
    QTest::newRow("1000 lines")
        << "seq 1000" << hundred
        << QStringList{"portlampen: on-change: left out 900 more lines (3601 bytes) that the "
                       "command printed in this run: a run passes on 100 lines at most"};
    QTest::newRow("a line of 1000 bytes passes")
        << "head -c 1000 /dev/zero | tr '\\0' a; echo" << QStringList{QString(1000, 'a')}
        << QStringList{};
    QTest::newRow("5 MB without a line end")
        << "head -c 5000000 /dev/zero | tr '\\0' a"
        << QStringList{QString(1000, 'a') + " [... 4999000 more bytes of this line left out]"}
        << QStringList{};
    QTest::newRow("a long line among short ones")
        << "echo one; head -c 3000 /dev/zero | tr '\\0' b; echo; echo three"
        << QStringList{"one", QString(1000, 'b') + " [... 2000 more bytes of this line left out]",
                       "three"}
        << QStringList{};
    QTest::newRow("cut lines past the limit count whole")
        << "seq 100; head -c 3000 /dev/zero | tr '\\0' c; echo; printf end" << hundred
        << QStringList{"portlampen: on-change: left out 2 more lines (3004 bytes) that the "
                       "command printed in this run: a run passes on 100 lines at most"};
}

void TestChangeCommand::outputBoundedPerRun()
{
    QFETCH(QString, shellCommand);
    QFETCH(QStringList, output);
    QFETCH(QStringList, said);

    std::ostringstream diagnostics;
    const auto command = commandWithClocks(shellCommand, diagnostics);
    QSignalSpy ended(command.get(), &ChangeCommand::runEnded);
    for (int run = 0; run < 2; ++run) {
        command->lineLogged(line(std::to_string(run)));
        QVERIFY(ended.wait());
    }

    QCOMPARE(commandOutput(diagnostics), output + output);
    QCOMPARE(programSaid(diagnostics), said + said);
}

// --on-change yes: standard error gets the same few lines however long it runs.
void TestChangeCommand::endlessOutputBounded()
{
    std::ostringstream diagnostics;
    const auto command = commandWithClocks("yes", diagnostics);
    QSignalSpy ended(command.get(), &ChangeCommand::runEnded);
    command->lineLogged(line("120"));
    QTRY_COMPARE(commandOutput(diagnostics).size(), 100);
    // Long enough for yes to print many more lines than were passed on; nothing depends on how
    // many.
    QTest::qWait(500);
    clock_.expire();
    QVERIFY(ended.wait());

    QCOMPARE(commandOutput(diagnostics), QStringList(100, "y"));
    const QStringList said = programSaid(diagnostics);
    QCOMPARE(said.size(), 2);
    const QRegularExpression leftOut(
        "^portlampen: on-change: left out (\\d+) more lines \\((\\d+) bytes\\) that the command "
        "printed in this run: a run passes on 100 lines at most$");
    const QRegularExpressionMatch match = leftOut.match(said[0]);
    QVERIFY2(match.hasMatch(), qPrintable(said[0]));
    QVERIFY(match.captured(1).toLongLong() > 10000);
    QCOMPARE(match.captured(2).toLongLong(), 2 * match.captured(1).toLongLong());
    QCOMPARE(said[1],
             "portlampen: on-change: the command ran longer than 10 s and was ended with SIGTERM");
}

// Lines that come while a run goes on, a batch at a time: each run takes long enough for the
// test to log its batch before the event loop could see the run end.
struct Batches
{
    ChangeCommand &command;
    QSignalSpy ended{&command, &ChangeCommand::runEnded};

    void log(int lines)
    {
        for (int count = 0; count < lines; ++count)
            command.lineLogged(line(std::to_string(count)));
    }
    // The run going on ends, and the one for the latest line starts.
    bool runEnds() { return ended.wait(); }
};

void TestChangeCommand::putTogetherSaidAtMostOnceAPause()
{
    std::ostringstream diagnostics;
    const auto command = commandWithClocks("sleep 0.2", diagnostics);
    Batches batches{*command};

    batches.log(4);
    QVERIFY(batches.runEnds());
    QCOMPARE(programSaid(diagnostics),
             QStringList{"portlampen: on-change: 3 lines came while the command ran; it runs "
                         "once, for the latest"});
    QCOMPARE(reportClock_.waiting, std::optional<std::chrono::milliseconds>(1min));

    // Within the minute: counted, not said. One line waiting is no putting together.
    for (const int lines : {5, 2, 1}) {
        batches.log(lines);
        QVERIFY(batches.runEnds());
    }
    QVERIFY(batches.runEnds());
    QCOMPARE(programSaid(diagnostics).size(), 1);

    reportClock_.expire();
    QCOMPARE(programSaid(diagnostics).mid(1),
             QStringList{"portlampen: on-change: 7 more lines came while the command ran; they "
                         "were put together into 2 runs, each for the latest"});
    // A minute without any: nothing said, and the next is said at once again.
    reportClock_.expire();
    QVERIFY(!reportClock_.waiting);
    batches.log(5);
    QVERIFY(batches.runEnds());
    QCOMPARE(programSaid(diagnostics).mid(2),
             QStringList{"portlampen: on-change: 4 lines came while the command ran; it runs "
                         "once, for the latest"});
    QVERIFY(batches.runEnds());
}

void TestChangeCommand::putTogetherSumSaidAtTheEnd()
{
    std::ostringstream diagnostics;
    auto command = commandWithClocks("sleep 0.2", diagnostics);
    Batches batches{*command};
    batches.log(4);
    QVERIFY(batches.runEnds());
    batches.log(2);
    QVERIFY(batches.runEnds());
    QVERIFY(batches.runEnds());

    command.reset();
    QCOMPARE(programSaid(diagnostics).mid(1),
             QStringList{"portlampen: on-change: 2 more lines came while the command ran; they "
                         "were put together into 1 run, each for the latest"});
}

QTEST_GUILESS_MAIN(TestChangeCommand)
#include "tst_change_command.moc"
