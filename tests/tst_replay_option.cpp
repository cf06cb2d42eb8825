// The program itself started with --replay: what it says and does before its window can only
// be seen from outside the process.
#include "file_contents.h"
#include "log_line.h"
#include "program_output.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Table("3\r\n4\r\n");

// Gives the header and then one line per value, one second apart from 08:00:00 and with no lamp
// lit; four values thus span 3 s. An empty list gives the header alone.
QByteArray logOf(const QList<int> &values)
{
    // A fixed offset of 3600 s keeps the timestamps at +01:00 whatever time zone the machine has.
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0), QTimeZone(3600));
    std::string log = logHeader();
    for (int n = 0; n < values.size(); ++n)
        log += logLine(start.addSecs(n), values[n], LampSet());
    return QByteArray::fromStdString(log);
}

// Reads standard error until the program has written count lines of its own.
QStringList waitForLines(QProcess &process, int count)
{
    QByteArray standardError;
    // The count alone is not enough: the last line may have arrived only in part, so the bytes
    // must also end in a line feed.
    while (programLines(standardError).size() < count || !standardError.endsWith('\n')) {
        // This waits on the process's current read channel, so callers select standard error
        // first. It fails when the process ends or after Qt's default timeout, and the lines
        // gathered so far go back for the caller's comparison to judge.
        if (!process.waitForReadyRead())
            break;
        standardError += process.readAllStandardError();
    }
    return programLines(standardError);
}

} // namespace

class TestReplayOption : public QObject
{
    Q_OBJECT

private slots:
    void unplayableInputEndsBeforeAnyWindow_data();
    void unplayableInputEndsBeforeAnyWindow();
    void unreadableLinesAreCountedOnOneLine();
    void standardInputOutlivesItsEnd();
};

void TestReplayOption::unplayableInputEndsBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");

    const QString cannot = QStringLiteral("portlampen: cannot replay \"%1\": %2");
    QTest::newRow("missing") << QStringList{"--replay", "gone.csv"}
                             << cannot.arg("gone.csv", "No such file or directory");
    // An unset shell variable gives an empty name.
    QTest::newRow("empty name") << QStringList{"--replay", ""}
                                << cannot.arg("", "No such file or directory");
    QTest::newRow("no permission")
        << QStringList{"--replay", "locked.csv"} << cannot.arg("locked.csv", "Permission denied");
    QTest::newRow("a folder") << QStringList{"--replay", "folder"}
                              << cannot.arg("folder", "Is a directory");
    // Opening a FIFO for reading normally blocks until a writer comes, so this row also proves
    // that the start does not hang on it.
    QTest::newRow("a FIFO without a writer")
        << QStringList{"--replay", "fifo"}
        << cannot.arg("fifo", "a FIFO that gave nothing within half a second");
    QTest::newRow("not a log: the table file")
        << QStringList{"--replay", "werte.dat"}
        << cannot.arg("werte.dat",
                      "not a log of portlampen (its first line is not the log's header)");
    QTest::newRow("not a log: empty")
        << QStringList{"--replay", "empty.csv"}
        << cannot.arg("empty.csv", "no header line: not a log of portlampen");
    // good.csv could be replayed by itself, so the refusal can only come from the combination.
    QTest::newRow("with --port") << QStringList{"--replay", "good.csv", "--port", "parport0"}
                                 << QStringLiteral("portlampen: --replay and --port exclude each "
                                                   "other: the values come from a log or from a "
                                                   "port");
}

void TestReplayOption::unplayableInputEndsBeforeAnyWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);

    // Root may read anything: then the program runs as nobody, from a copy it can reach.
    const bool root = ::geteuid() == 0;
    QTemporaryDir folder;
    // QTemporaryDir gives access to its owner alone. Others need read and search rights here, or
    // the user nobody could neither start the copy nor find the inputs.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther));
    const QDir dir(folder.path());
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0644),
             0);
    // The file closes when the lambda returns, so the bytes are written out before the program
    // starts.
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("werte.dat"), Table);
    write(QStringLiteral("empty.csv"), QByteArray());
    write(QStringLiteral("good.csv"), logOf({1, 2}));
    write(QStringLiteral("locked.csv"), logOf({1, 2}));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked.csv")), {}));
    // The time is taken before the start, so that even a rewrite with identical bytes would be
    // noticed.
    const QDateTime tableWritten =
        QFileInfo(dir.filePath(QStringLiteral("werte.dat"))).lastModified();

    // The log would be opened after the replay: it must not be made.
    arguments << QStringLiteral("--log") << QStringLiteral("neu.csv");
    QString program = QStringLiteral(PORTLAMPEN_PROGRAM);
    if (root) {
        const QString copy = dir.filePath(QStringLiteral("portlampen"));
        QVERIFY(QFile::copy(program, copy));
        // setpriv takes its own options first, then the program and its arguments. It replaces
        // itself with that program, so the exit code and standard error checked below are the
        // program's.
        arguments =
            QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", copy} + arguments;
        program = QStringLiteral("setpriv");
    }
    // Some users other than root can still bypass file modes. As root the check would say nothing,
    // because the program then runs as another user.
    if (!root && QFileInfo(dir.filePath(QStringLiteral("locked.csv"))).isReadable())
        QSKIP("this user reads files without permission");
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.start(program, arguments);
    // A window would wait for its start-up notice to be closed, and the process would not end.
    QVERIFY2(process.waitForFinished(), "the program did not end by itself");

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    // The whole list is compared, so a second line of the program's own would fail too.
    QCOMPARE(programLines(process.readAllStandardError()), QStringList{line});
    QCOMPARE(fileContents(dir.filePath(QStringLiteral("werte.dat"))), Table);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("werte.dat"))).lastModified(), tableWritten);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("neu.csv"))));
}

void TestReplayOption::unreadableLinesAreCountedOnOneLine()
{
    QTemporaryDir folder;
    {
        QList<QByteArray> lines = logOf({120, 13, 7, 0}).split('\n');
        lines[2] = "2026-12-14T08:00:01.000+01:00,13,kaputt";
        lines.insert(4, "kein Eintrag");
        QFile file(QDir(folder.path()).filePath(QStringLiteral("werte.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n'));
    }
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--replay"), QStringLiteral("werte.csv")});
    const QStringList lines = waitForLines(process, 2);
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished());
    QCOMPARE(lines,
             QStringList({"portlampen: skipped 2 unreadable lines of the log \"werte.csv\", the "
                          "first at line 3",
                          "portlampen: replaying werte.csv, 3 changes over 3 s, instead of a "
                          "port"}));
}

void TestReplayOption::standardInputOutlivesItsEnd()
{
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--replay"), QStringLiteral("-")});
    QVERIFY(process.waitForStarted());
    process.write("120\n");
    // The channel closes once the pending bytes are written, so the program gets 120 and then the
    // end of its input.
    process.closeWriteChannel();
    const QStringList lines = waitForLines(process, 1);
    // A program that quit at the end of its input would need a moment, so it gets 100 ms.
    // QTest::qWait runs the event loop, which lets QProcess notice an exit before its state is
    // checked.
    QTest::qWait(100);
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished());
    QCOMPARE(lines, QStringList{"portlampen: replaying standard input, one value a line, instead "
                                "of a port"});
}

QTEST_GUILESS_MAIN(TestReplayOption)
#include "tst_replay_option.moc"
