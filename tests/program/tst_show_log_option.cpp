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

QTEST_GUILESS_MAIN(TestShowLogOption)
#include "tst_show_log_option.moc"
