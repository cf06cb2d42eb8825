// The --on-change command: what it is given, one run at a time, its time limit and a command
// that cannot run. The shell is real; the clock of the time limit is the test's.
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
        if (line.contains("the command") || line.contains("lines came"))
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
    void timeLimit_data();
    void timeLimit();
    void cannotRunSaidOncePerReason_data();
    void cannotRunSaidOncePerReason();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    FakeClock clock_;
};

void TestChangeCommand::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(folder_->path()));
    clock_ = {};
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

QTEST_GUILESS_MAIN(TestChangeCommand)
#include "tst_change_command.moc"
