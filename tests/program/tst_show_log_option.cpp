// The program itself started with --show-log: what it says and whether a window stays can only
// be seen from outside the process.
#include "log/log_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

class TestShowLogOption : public QObject
{
    Q_OBJECT

private slots:
    void showsALogWithoutPortOrTable();
    void followsStandardInputUntilItEnds();
    void refusesAStreamThatIsNoLog_data();
    void refusesAStreamThatIsNoLog();
};

void TestShowLogOption::showsALogWithoutPortOrTable()
{
    QTemporaryDir folder;
    const QString log = QDir(folder.path()).filePath(QStringLiteral("werte.csv"));
    QVERIFY(
        writeFile(log, QByteArray::fromStdString(
                           logHeader() + logLine(QDateTime::currentDateTime(), 120, LampSet(5)))));

    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM), {QStringLiteral("--show-log"), log});
    QVERIFY(process.waitForStarted());
    // A line that comes once the log is open can only be seen by following it, which begins
    // once the window shows.
    QTRY_VERIFY(holdsOpen(process, QFile::encodeName(QFileInfo(log).canonicalFilePath())));
    QVERIFY(appendToFile(log, "kaputt\n"));
    const QString skipped = QStringLiteral("portlampen: skipped 1 unreadable line of the log "
                                           "\"%1\", the first at line 3")
                                .arg(log);
    QByteArray standardError;
    waitForProgramLines(process, 1, standardError);
    QCOMPARE(process.state(), QProcess::Running);

    // Nothing to save: SIGTERM ends it at once. Neither the port's line nor the table file came.
    process.terminate();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    standardError += process.readAllStandardError();
    QCOMPARE(programLines(standardError), QStringList{skipped});
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"werte.csv"});
}

// As "ssh bench tail -F -n +1 … | portlampen --show-log -": the lines come through a pipe one
// by one, read as they come, and when the pipe closes the window stays with what came.
void TestShowLogOption::followsStandardInputUntilItEnds()
{
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--show-log"), QStringLiteral("-")});
    QVERIFY(process.waitForStarted());
    const QDateTime now = QDateTime::currentDateTime();
    process.write(QByteArray::fromStdString(logHeader() + logLine(now, 120, LampSet(5))));
    QTest::qWait(200);
    process.write(QByteArray::fromStdString(logLine(now.addMSecs(200), 121, LampSet(5))));
    QTest::qWait(200);
    // An unreadable line is said as it comes: the stream is read while the window runs.
    process.write("kaputt\n");
    QByteArray standardError;
    waitForProgramLines(process, 1, standardError);
    const QString skipped = QStringLiteral("portlampen: skipped 1 unreadable line of the log on "
                                           "standard input, the first at line 4");
    QCOMPARE(programLines(standardError), QStringList{skipped});
    process.write(QByteArray::fromStdString(logLine(now.addMSecs(400), 122, LampSet())));
    process.closeWriteChannel();
    QVERIFY(!process.waitForFinished(1000));
    QCOMPARE(process.state(), QProcess::Running);

    process.terminate();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    standardError += process.readAllStandardError();
    QCOMPARE(programLines(standardError), QStringList{skipped});
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void TestShowLogOption::refusesAStreamThatIsNoLog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");

    QTest::newRow("a table file") << QByteArray("0 0 0 0 0\n")
                                  << "portlampen: cannot show the log on standard input: not a "
                                     "log of portlampen --log (another first line)";
    QTest::newRow("nothing") << QByteArray()
                             << "portlampen: cannot show the log on standard input: it is empty, "
                                "not a log of portlampen --log";
}

// As a file that is no log: one line, exit status 2 and no window.
void TestShowLogOption::refusesAStreamThatIsNoLog()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);

    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--show-log"), QStringLiteral("-")});
    QVERIFY(process.waitForStarted());
    process.write(bytes);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(programLines(process.readAllStandardError()), QStringList{line});
}

QTEST_GUILESS_MAIN(TestShowLogOption)
#include "tst_show_log_option.moc"
