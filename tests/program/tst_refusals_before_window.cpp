// What --log, --show-log, --replay and --mqtt refuse: one line on standard error and exit
// status 2, before any window, the table file untouched and no file made. Only the program
// itself, started from outside, shows that.
#include "log/log_line.h"
#include "table/table_file_clash.h"
#include "tests/support/a_log.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Table("3\r\n4\r\n");

// Where the program's standard output goes.
enum class Output
{
    Open,
    Closed,
    IntoTableFile,   // as `portlampen --log - > werte.dat` sends it
    IntoReplayedLog, // as `portlampen --replay good.csv --log - >> good.csv` sends it
};

} // namespace

Q_DECLARE_METATYPE(Output)

class TestRefusalsBeforeWindow : public QObject
{
    Q_OBJECT

private slots:
    void refusesBeforeAnyWindow_data();
    void refusesBeforeAnyWindow();
};

void TestRefusalsBeforeWindow::refusesBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Output>("output");
    QTest::addColumn<QString>("line");

    // The folder holds "folder", a folder "locked" that may not be written, a FIFO "fifo"
    // that anyone may open, the table file with a symbolic link "alias.dat" to it and a copy
    // "copy.dat", an empty file "empty.csv", and two logs, "good.csv", with a symbolic link
    // "link.csv" and a hard link "hard.csv" to it, and "locked.csv" that may not be read.
    const QString log = QStringLiteral("portlampen: cannot open the log file \"%1\": %2");
    QTest::newRow("--log, folder missing")
        << QStringList{"--log", "missing/werte.csv"} << Output::Open
        << log.arg("missing/werte.csv", "No such file or directory");
    QTest::newRow("--log, a folder")
        << QStringList{"--log", "folder"} << Output::Open << log.arg("folder", "Is a directory");
    QTest::newRow("--log, no permission")
        << QStringList{"--log", "locked/werte.csv"} << Output::Open
        << log.arg("locked/werte.csv", "Permission denied");
    // As an unset shell variable gives it.
    QTest::newRow("--log, empty name")
        << QStringList{"--log", ""} << Output::Open << log.arg("", "No such file or directory");
    // Waiting for a reader would hold the start for ever.
    QTest::newRow("--log, FIFO without a reader")
        << QStringList{"--log", "fifo"} << Output::Open
        << log.arg("fifo", "no program reads from this FIFO");
    // The close would write the table over the log.
    QTest::newRow("--log, the table file by another name")
        << QStringList{"--log", "./werte.dat"} << Output::Open
        << log.arg("./werte.dat", TableFileClash);
    QTest::newRow("--log, a link to the table file")
        << QStringList{"--log", "alias.dat"} << Output::Open
        << log.arg("alias.dat", TableFileClash);
    QTest::newRow("--log, standard output closed")
        << QStringList{"--log", "-"} << Output::Closed
        << "portlampen: cannot write the log to standard output: it is closed";
    // The header would go into the table, and the close would write the table over the log.
    QTest::newRow("--log -, standard output into the table file")
        << QStringList{"--log", "-"} << Output::IntoTableFile
        << QStringLiteral("portlampen: cannot write the log to standard output: %1")
               .arg(TableFileClash);

    const QString show = QStringLiteral("portlampen: cannot show the log \"%1\": %2");
    QTest::newRow("--show-log, missing") << QStringList{"--show-log", "missing.csv"} << Output::Open
                                         << show.arg("missing.csv", "No such file or directory");
    QTest::newRow("--show-log, a folder") << QStringList{"--show-log", "folder"} << Output::Open
                                          << show.arg("folder", "Is a directory");
    QTest::newRow("--show-log, no permission")
        << QStringList{"--show-log", "locked.csv"} << Output::Open
        << show.arg("locked.csv", "Permission denied");
    QTest::newRow("--show-log, a FIFO without a writer")
        << QStringList{"--show-log", "fifo"} << Output::Open
        << show.arg("fifo", "not a regular file");
    QTest::newRow("--show-log, the table file")
        << QStringList{"--show-log", "werte.dat"} << Output::Open
        << show.arg("werte.dat", "not a log of portlampen --log (another first line)");

    // A log given too would be opened after the replay: it must not be made.
    const QStringList andLog{"--log", "neu.csv"};
    const QString replay = QStringLiteral("portlampen: cannot replay \"%1\": %2");
    QTest::newRow("--replay, missing")
        << QStringList{"--replay", "gone.csv"} + andLog << Output::Open
        << replay.arg("gone.csv", "No such file or directory");
    // Shown as an escape, so that the message stays one line.
    QTest::newRow("--replay, a newline in the name")
        << QStringList{"--replay", "gone\nfile.csv"} + andLog << Output::Open
        << replay.arg("gone\\nfile.csv", "No such file or directory");
    QTest::newRow("--replay, empty name") << QStringList{"--replay", ""} + andLog << Output::Open
                                          << replay.arg("", "No such file or directory");
    QTest::newRow("--replay, no permission")
        << QStringList{"--replay", "locked.csv"} + andLog << Output::Open
        << replay.arg("locked.csv", "Permission denied");
    QTest::newRow("--replay, a folder") << QStringList{"--replay", "folder"} + andLog
                                        << Output::Open << replay.arg("folder", "Is a directory");
    QTest::newRow("--replay, a FIFO without a writer")
        << QStringList{"--replay", "fifo"} + andLog << Output::Open
        << replay.arg("fifo", "a FIFO that gave nothing within half a second");
    // Even if it were a log, the close would write the table over it.
    QTest::newRow("--replay, the table file")
        << QStringList{"--replay", "./werte.dat"} + andLog << Output::Open
        << replay.arg("./werte.dat", TableFileClash);
    QTest::newRow("--replay, not a log")
        << QStringList{"--replay", "copy.dat"} + andLog << Output::Open
        << replay.arg("copy.dat",
                      "not a log of portlampen (its first line is not the log's header)");
    QTest::newRow("--replay, not a log: empty")
        << QStringList{"--replay", "empty.csv"} + andLog << Output::Open
        << replay.arg("empty.csv", "no header line: not a log of portlampen");
    // The log would get the replay's lines after its own.
    const QString replayed =
        QStringLiteral("it is the replayed log \"good.csv\", which would get the replay's lines "
                       "after its own");
    QTest::newRow("--replay and --log, one file")
        << QStringList{"--replay", "good.csv", "--log", "good.csv"} << Output::Open
        << log.arg("good.csv", replayed);
    QTest::newRow("--replay and --log, another path to the file")
        << QStringList{"--replay", "good.csv", "--log", "./good.csv"} << Output::Open
        << log.arg("./good.csv", replayed);
    QTest::newRow("--replay and --log, a symbolic link to the file")
        << QStringList{"--replay", "good.csv", "--log", "link.csv"} << Output::Open
        << log.arg("link.csv", replayed);
    QTest::newRow("--replay and --log, a hard link to the file")
        << QStringList{"--replay", "good.csv", "--log", "hard.csv"} << Output::Open
        << log.arg("hard.csv", replayed);
    QTest::newRow("--replay and --log -, standard output into the file")
        << QStringList{"--replay", "good.csv", "--log", "-"} << Output::IntoReplayedLog
        << "portlampen: cannot write the log to standard output: " + replayed;
    QTest::newRow("--replay with --port")
        << QStringList{"--replay", "good.csv", "--port", "parport0"} + andLog << Output::Open
        << QStringLiteral("portlampen: --replay and --port exclude each other: the values come "
                          "from a log or from a port");

    // The broker is asked before the log is opened (without a window: tst_mqtt_option).
    QTest::newRow("--mqtt, a bad URL")
        << QStringList{"--mqtt", "mqtt//127.0.0.1"} + andLog << Output::Open
        << QStringLiteral("portlampen: --mqtt takes mqtt://[user@]host[:port][/prefix] or "
                          "mqtts://..., not \"mqtt//127.0.0.1\"");
}

void TestRefusalsBeforeWindow::refusesBeforeAnyWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(Output, output);
    QFETCH(QString, line);

    // Root may read and write anything: then the program runs as nobody, from a copy it can
    // reach, in a folder it may write to, so that a file it made would show.
    const bool root = ::geteuid() == 0;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (root)
        QVERIFY(QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner |
                                                         QFile::WriteGroup | QFile::WriteOther));
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    QVERIFY(dir.mkdir(QStringLiteral("locked")));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), readOnly));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    QCOMPARE(::mkfifo(fifo.constData(), 0666), 0);
    QCOMPARE(::chmod(fifo.constData(), 0666), 0);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("werte.dat")), Table));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("copy.dat")), Table));
    QCOMPARE(::symlink("werte.dat", QFile::encodeName(dir.filePath("alias.dat")).constData()), 0);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("empty.csv")), QByteArray()));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("good.csv")), aLog()));
    QCOMPARE(::symlink("good.csv", QFile::encodeName(dir.filePath("link.csv")).constData()), 0);
    QCOMPARE(::link(QFile::encodeName(dir.filePath("good.csv")).constData(),
                    QFile::encodeName(dir.filePath("hard.csv")).constData()),
             0);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("locked.csv")), aLog()));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked.csv")), {}));
    if (!root && QFileInfo(dir.filePath(QStringLiteral("locked.csv"))).isReadable() &&
        line.contains(QLatin1String("Permission denied")))
        QSKIP("this user reads files without permission");

    QString program = QStringLiteral(PORTLAMPEN_PROGRAM);
    if (root) {
        // With --mqtt's module where the copy looks for it, relative to itself as in the build.
        const QString copy = dir.filePath(QStringLiteral("bin/portlampen"));
        const QString module = QDir::cleanPath(
            dir.filePath(QStringLiteral("bin/")) +
            QDir(QFileInfo(program).path()).relativeFilePath(PORTLAMPEN_MQTT_MODULE));
        QVERIFY(dir.mkpath(QStringLiteral("bin")) && QDir().mkpath(QFileInfo(module).path()));
        QVERIFY(QFile::copy(program, copy));
        QVERIFY(QFile::copy(PORTLAMPEN_MQTT_MODULE, module));
        arguments =
            QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", copy} + arguments;
        program = QStringLiteral("setpriv");
    }
    const QDateTime tableWritten =
        QFileInfo(dir.filePath(QStringLiteral("werte.dat"))).lastModified();
    const QStringList before = everythingIn(folder.path());
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    if (output == Output::Closed)
        process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    const QByteArray outputFile = QFile::encodeName(
        dir.filePath(output == Output::IntoReplayedLog ? QStringLiteral("good.csv")
                                                       : QStringLiteral("werte.dat")));
    if (output == Output::IntoTableFile || output == Output::IntoReplayedLog) {
        process.setChildProcessModifier([outputFile] {
            const int file = ::open(outputFile.constData(), O_WRONLY | O_APPEND);
            if (file >= 0)
                ::dup2(file, STDOUT_FILENO);
        });
    }
    process.start(program, arguments);
    // A window would wait for its start-up notice to be closed, and the process would not end.
    QVERIFY2(process.waitForFinished(), "the program did not end by itself");

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(programLines(process.readAllStandardError()), QStringList{line});
    QCOMPARE(fileContents(dir.filePath(QStringLiteral("werte.dat"))), Table);
    QCOMPARE(fileContents(dir.filePath(QStringLiteral("good.csv"))), aLog());
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("werte.dat"))).lastModified(), tableWritten);
    QCOMPARE(everythingIn(folder.path()), before);
}

QTEST_GUILESS_MAIN(TestRefusalsBeforeWindow)
#include "tst_refusals_before_window.moc"
