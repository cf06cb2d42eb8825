// The program itself started with --log: what happens before its window and on standard
// output can only be seen from outside the process.
#include "file_contents.h"
#include "program_output.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Table("3\r\n4\r\n");

} // namespace

class TestLogOption : public QObject
{
    Q_OBJECT

private slots:
    void unopenableLogEndsBeforeAnyWindow_data();
    void unopenableLogEndsBeforeAnyWindow();
    void readerOfStandardOutputGoneLeavesTheProgramRunning();
};

void TestLogOption::unopenableLogEndsBeforeAnyWindow_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("outputClosed");
    QTest::addColumn<QString>("line");

    const QString cannotOpen = QStringLiteral("portlampen: cannot open the log file \"%1\": %2");
    QTest::newRow("folder missing")
        << "missing/werte.csv" << false
        << cannotOpen.arg("missing/werte.csv", "No such file or directory");
    QTest::newRow("a folder") << "folder" << false << cannotOpen.arg("folder", "Is a directory");
    QTest::newRow("no permission")
        << "locked/werte.csv" << false << cannotOpen.arg("locked/werte.csv", "Permission denied");
    // As an unset shell variable gives it.
    QTest::newRow("empty name") << "" << false << cannotOpen.arg("", "No such file or directory");
    // Waiting for a reader would hold the start for ever.
    QTest::newRow("FIFO without a reader")
        << "fifo" << false << cannotOpen.arg("fifo", "no program reads from this FIFO");
    QTest::newRow("standard output closed")
        << "-" << true << "portlampen: cannot write the log to standard output: it is closed";
}

void TestLogOption::unopenableLogEndsBeforeAnyWindow()
{
    QFETCH(QString, log);
    QFETCH(bool, outputClosed);
    QFETCH(QString, line);

    // Root may write anywhere: then the program runs as nobody, from a copy it can reach.
    const bool root = ::geteuid() == 0;
    QTemporaryDir folder;
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner));
    const QDir dir(folder.path());
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    QVERIFY(dir.mkdir(QStringLiteral("locked")));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), readOnly));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    QCOMPARE(::mkfifo(fifo.constData(), 0666), 0);
    QCOMPARE(::chmod(fifo.constData(), 0666), 0);
    {
        QFile table(dir.filePath(QStringLiteral("werte.dat")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(Table);
    }
    const QDateTime tableWritten =
        QFileInfo(dir.filePath(QStringLiteral("werte.dat"))).lastModified();

    QString program = QStringLiteral(PORTLAMPEN_PROGRAM);
    QStringList arguments{QStringLiteral("--log"), log};
    if (root) {
        const QString copy = dir.filePath(QStringLiteral("portlampen"));
        QVERIFY(QFile::copy(program, copy));
        arguments =
            QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", copy} + arguments;
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    if (outputClosed)
        process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    process.start(program, arguments);
    // A window would wait for its start-up notice to be closed, and the process would not end.
    QVERIFY2(process.waitForFinished(), "the program did not end by itself");

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(programLines(process.readAllStandardError()), QStringList{line});
    QCOMPARE(fileContents(dir.filePath(QStringLiteral("werte.dat"))), Table);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("werte.dat"))).lastModified(), tableWritten);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("locked/werte.csv"))));
}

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
    // program that got that far has lived through the header's write.
    QByteArray standardError;
    while (!standardError.contains("portlampen: ") || !standardError.endsWith('\n')) {
        QVERIFY2(process.waitForReadyRead(), standardError.constData());
        standardError += process.readAllStandardError();
    }
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished());
    standardError += process.readAllStandardError();
    const QStringList lines = programLines(standardError);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(!lines.first().contains("log file"), qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(TestLogOption)
#include "tst_log_option.moc"
