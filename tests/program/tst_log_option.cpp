// The program itself started with --log -: what happens to it when its standard output goes
// can only be seen from outside the process.
#include "tests/support/program_output.h"

#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

#include <unistd.h>

class TestLogOption : public QObject
{
    Q_OBJECT

private slots:
    void readerOfStandardOutputGoneLeavesTheProgramRunning();
};

// A reader of standard output that has gone: a broken pipe.
void TestLogOption::readerOfStandardOutputGoneLeavesTheProgramRunning()
{
    QTemporaryDir folder;
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    const int writeEnd = pipeEnds[1];

    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--log"), QStringLiteral("-")});
    ::close(writeEnd);
    QVERIFY(process.waitForStarted());

    // The header goes to the log before the port is opened, which reports on one line: a
    // program that got that far has lived through the header's write, and said it on a line
    // before.
    QByteArray standardError;
    QVERIFY2(waitForProgramLines(process, 2, standardError).size() == 2, standardError.constData());
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished());
    standardError += process.readAllStandardError();
    const QStringList lines = programLines(standardError);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), "portlampen: cannot write to the log file \"-\": its reader has gone; "
                            "logging stops");
}

QTEST_GUILESS_MAIN(TestLogOption)
#include "tst_log_option.moc"
