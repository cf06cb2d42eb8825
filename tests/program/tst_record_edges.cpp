// The program without a window at the edges of its record, values from standard input
// (--replay -): a SIGHUP whose log cannot be opened, a file changed under the run, a reader of
// standard output that pauses or goes. Each line the run makes is also seen by an --on-change
// command, which writes its value into "seen", so that a test knows when a line was made even
// where the log did not get it.
#include "table/table_file_clash.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_values_and_lamps.h"
#include "tests/support/program_output.h"
#include "tests/support/signal_process.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Table = "7\n1\n120\n13\n";
const QByteArray Header =
    "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps\n";
const QString Seen = QStringLiteral("printf '%s\\n' \"$PORTLAMPEN_VALUE\" >> seen");

// The value and lamps columns of a log's lines after its header.
struct Run
{
    QTemporaryDir folder;
    QProcess process;
    QByteArray standardError;

    Run()
    {
        process.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        process.setProcessEnvironment(environment);
        writeFile(path("werte.dat"), Table);
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    // As user nobody where the test runs as root, so that permissions hold.
    void start(const QStringList &arguments, bool asNobody = false)
    {
        const QStringList run = QStringList{PORTLAMPEN_PROGRAM, "--no-window", "--replay", "-"} +
                                arguments + QStringList{"--on-change", Seen};
        if (asNobody && ::geteuid() == 0) {
            QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
            process.start("setpriv",
                          QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups"} + run);
        } else {
            process.start(run.first(), run.mid(1));
        }
    }

    void give(int value)
    {
        process.write(QByteArray::number(value) + '\n');
        process.waitForBytesWritten();
    }
    bool signal(int number) { return signalProcess(process, number); }

    QStringList said()
    {
        standardError += process.readAllStandardError();
        return programLines(standardError);
    }
    QByteArray seen() const { return fileContents(path("seen")); }

    // The exit status once the program has ended after SIGTERM; -1 if it did not end normally.
    int terminated()
    {
        signal(SIGTERM);
        if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
            return -1;
        said();
        return process.exitCode();
    }
};

// The values pandas reads from the log, as Int64 ("<NA>" for none), and the last line's lamps
// and time, in milliseconds since the epoch.
QString readByPandas(const QString &log)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sys, pandas as pd\n"
                  "log = pd.read_csv(sys.argv[1], dtype={'lamps': 'string'})\n"
                  "last = log.iloc[-1]\n"
                  "print(list(log['value'].astype('Int64').astype(str)), last['lamps'],\n"
                  "      pd.to_datetime(last['time'], utc=True).value // 10**6)\n",
                  log});
    if (!python.waitForFinished())
        return QStringLiteral("python did not end");
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError())
        .trimmed();
}

// A pipe for the program's standard output, whose read end the test holds.
struct OutputPipe
{
    int readEnd = -1;
    int writeEnd = -1;
    QByteArray got;

    OutputPipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            readEnd = ends[0];
            writeEnd = ends[1];
            ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
        }
    }
    ~OutputPipe()
    {
        closeReadEnd();
        closeWriteEnd();
    }

    void into(QProcess &process)
    {
        process.setChildProcessModifier([end = writeEnd] { ::dup2(end, STDOUT_FILENO); });
    }
    void closeReadEnd()
    {
        if (readEnd >= 0)
            ::close(std::exchange(readEnd, -1));
    }
    void closeWriteEnd()
    {
        if (writeEnd >= 0)
            ::close(std::exchange(writeEnd, -1));
    }

    // Fills the pipe to the brim, as a reader that has not read for a while leaves it.
    qsizetype fill()
    {
        ::fcntl(writeEnd, F_SETFL, O_NONBLOCK);
        const QByteArray filler(4096, '#');
        qsizetype filled = 0;
        for (ssize_t written; (written = ::write(writeEnd, filler.data(), filler.size())) > 0;)
            filled += written;
        return filled;
    }

    // Reads what there is until the bytes read end with ending, or 5 s have gone.
    bool readUntil(const QByteArray &ending)
    {
        QElapsedTimer waited;
        waited.start();
        while (!got.endsWith(ending) && waited.elapsed() < 5000) {
            pollfd readable = {readEnd, POLLIN, 0};
            ::poll(&readable, 1, 100);
            char buffer[65536];
            if (const ssize_t read = ::read(readEnd, buffer, sizeof buffer); read > 0)
                got.append(buffer, read);
        }
        return got.endsWith(ending);
    }
};

} // namespace

class TestRecordEdges : public QObject
{
    Q_OBJECT

private slots:
    void stopRightAfterAValue_data();
    void stopRightAfterAValue();
    void sighupThatCannotOpenTheLog_data();
    void sighupThatCannotOpenTheLog();
    void fileChangedUnderTheRun_data();
    void fileChangedUnderTheRun();
    void readerThatPausesGetsEveryLine();
    void readerGoneEndsTheRun_data();
    void readerGoneEndsTheRun();
};

void TestRecordEdges::stopRightAfterAValue_data()
{
    QTest::addColumn<QList<int>>("signalsSent");
    QTest::addColumn<int>("after");

    QTest::newRow("SIGTERM 1 ms after") << QList<int>{SIGTERM} << 1;
    QTest::newRow("SIGINT 10 ms after") << QList<int>{SIGINT} << 10;
    QTest::newRow("SIGHUP, then SIGTERM 20 ms after") << QList<int>{SIGHUP, SIGTERM} << 20;
}

// The values come 10 ms apart, and the stop right after the last, before the next tick: the
// stop is a last tick, so the last value is in the log, whatever the tick made of the others.
void TestRecordEdges::stopRightAfterAValue()
{
    QFETCH(QList<int>, signalsSent);
    QFETCH(int, after);

    for (int repeat = 0; repeat < 4; ++repeat) {
        Run run;
        run.start({"--log", "w.csv"});
        QTRY_COMPARE(run.said().size(), 1);
        for (const int value : {11, 22, 33, 44, 55, 66}) {
            run.give(value);
            QTest::qSleep(10);
        }
        run.give(77);
        QTest::qSleep(after);
        for (const int signal : signalsSent)
            QVERIFY(run.signal(signal));
        QVERIFY(run.process.waitForFinished());
        QCOMPARE(run.process.exitCode(), 0);
        const QStringList lines = valuesAndLamps(fileContents(run.path("w.csv")));
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), "77|");
    }
}

void TestRecordEdges::sighupThatCannotOpenTheLog_data()
{
    QTest::addColumn<QString>("reason");

    // What logrotate's create would meet after a mistake: a link to the table file in the log's
    // place, a file root made that the service may not write, or the log's folder gone.
    QTest::newRow("a symbolic link to werte.dat") << QString(TableFileClash);
    QTest::newRow("a hard link to werte.dat") << QString(TableFileClash);
    QTest::newRow("a file the run may not write") << "Permission denied";
    QTest::newRow("its folder removed") << "No such file or directory";
}

// The log moved away and SIGHUP sent: where the name cannot be opened, the lines are counted,
// the name is tried again on its own, and the log goes on once it opens, werte.dat untouched.
void TestRecordEdges::sighupThatCannotOpenTheLog()
{
    QFETCH(QString, reason);
    const QByteArray tag = QTest::currentDataTag();
    const bool folderRemoved = tag.contains("folder");
    const bool readOnly = tag.contains("may not write");

    Run run;
    const QString name = folderRemoved ? QStringLiteral("logs/w.csv") : QStringLiteral("w.csv");
    QVERIFY(!folderRemoved || QDir(run.folder.path()).mkdir("logs"));
    const QString log = run.path(name);
    const QDateTime tableWritten = QFileInfo(run.path("werte.dat")).lastModified();
    run.start({"--log", name}, readOnly);
    run.give(7);
    QTRY_COMPARE(valuesAndLamps(fileContents(log)), QStringList{"7|1"});

    QVERIFY(QFile::rename(log, run.path("w.csv.1")));
    const QByteArray logPath = QFile::encodeName(log);
    if (folderRemoved)
        QVERIFY(QDir(run.path("logs")).removeRecursively());
    else if (tag.contains("symbolic"))
        QCOMPARE(::symlink("werte.dat", logPath.constData()), 0);
    else if (tag.contains("hard"))
        QCOMPARE(::link(QFile::encodeName(run.path("werte.dat")).constData(), logPath.constData()),
                 0);
    else
        QVERIFY(writeFile(log, QByteArray()) &&
                QFile::setPermissions(log, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(run.signal(SIGHUP));
    QTRY_COMPARE(run.said().size(), 2);
    QCOMPARE(run.said().last(),
             "portlampen: SIGHUP: cannot open the log \"" + name + "\" again: " + reason +
                 "; lines are lost until it opens, tried every second; read 2 rows of werte.dat");

    // Two lines made meanwhile, neither of them anywhere.
    run.give(120);
    QTRY_COMPARE(run.seen(), QByteArray("7\n120\n"));
    run.give(7);
    QTRY_COMPARE(run.seen(), QByteArray("7\n120\n7\n"));

    if (folderRemoved)
        QVERIFY(QDir(run.folder.path()).mkdir("logs"));
    else if (readOnly)
        QVERIFY(QFile::setPermissions(log, QFileDevice::Permissions(0x6666)));
    else
        QVERIFY(QFile::remove(log));
    QTRY_COMPARE(run.said().size(), 3);
    QCOMPARE(run.said().last(),
             "portlampen: opened the log file \"" + name + "\" again; 2 lines were lost meanwhile");
    run.give(120);
    QTRY_COMPARE(valuesAndLamps(fileContents(log)), QStringList{"120|13"});

    QCOMPARE(run.terminated(), 0);
    QCOMPARE(run.said().size(), 3);
    QVERIFY(fileContents(log).startsWith(Header));
    QCOMPARE(valuesAndLamps(fileContents(run.path("w.csv.1"))), QStringList{"7|1"});
    QCOMPARE(fileContents(run.path("werte.dat")), Table);
    QCOMPARE(QFileInfo(run.path("werte.dat")).lastModified(), tableWritten);
}

void TestRecordEdges::fileChangedUnderTheRun_data()
{
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<QString>("pandas");

    // The header is 79 bytes, the first line 44: 100 cuts it inside its time.
    QTest::newRow("a partial line appended")
        << QByteArray("partial-no-newline") << -1 << "['7', '<NA>', '120'] 13";
    QTest::newRow("cut inside a line") << QByteArray() << 100 << "['<NA>', '120'] 13";
    QTest::newRow("cut to the header") << QByteArray() << 79 << "['120'] 13";
    QTest::newRow("cut to nothing") << QByteArray() << 0 << "['120'] 13";
}

// printf 'partial' >> w.csv, truncate -s 100 w.csv, logrotate's copytruncate: the run's next
// line starts on a line of its own, and the log reads as one.
void TestRecordEdges::fileChangedUnderTheRun()
{
    QFETCH(QByteArray, appended);
    QFETCH(int, cutTo);
    QFETCH(QString, pandas);

    Run run;
    const QString log = run.path("w.csv");
    run.start({"--log", "w.csv"});
    run.give(7);
    QTRY_COMPARE(valuesAndLamps(fileContents(log)), QStringList{"7|1"});
    QCOMPARE(fileContents(log).size(), Header.size() + 44);
    if (cutTo >= 0)
        QVERIFY(QFile::resize(log, cutTo));
    QVERIFY(appendToFile(log, appended));
    const QByteArray before = fileContents(log);
    run.give(120);
    QTRY_VERIFY(fileContents(log).endsWith(",120,1,1,1,1,1,13\n"));
    QCOMPARE(run.terminated(), 0);

    const QByteArray after = fileContents(log);
    const QByteArray ownLine = after.mid(after.lastIndexOf('\n', after.size() - 2) + 1);
    QCOMPARE(ownLine.size(), 29 + 18);
    const QByteArray between = before.isEmpty()        ? Header
                               : before.endsWith('\n') ? QByteArray()
                                                       : QByteArray("\n");
    QCOMPARE(after, before + between + ownLine);
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(ownLine.left(29)), Qt::ISODateWithMs);
    QCOMPARE(readByPandas(log), pandas + ' ' + QString::number(time.toMSecsSinceEpoch()));
    QCOMPARE(run.said().size(), 1);
}

// A reader behind the pipe that has not read for a while (a pager, a busy journal, ssh): the
// run goes on, and once the reader reads, every line comes, in order, without a word.
void TestRecordEdges::readerThatPausesGetsEveryLine()
{
    Run run;
    OutputPipe output;
    const qsizetype filled = output.fill();
    QVERIFY(filled >= 4096);
    output.into(run.process);
    run.start({"--log", "-"});
    output.closeWriteEnd();
    const QList<int> values{7, 120, 7, 120, 255, 7};
    QByteArray seen;
    for (const int value : values) {
        run.give(value);
        seen += QByteArray::number(value) + '\n';
        QTRY_COMPARE(run.seen(), seen);
    }

    QVERIFY(output.readUntil(",0,1,0,0,0,1\n"));
    QCOMPARE(output.got.left(filled), QByteArray(filled, '#'));
    const QByteArray log = output.got.mid(filled);
    QVERIFY(log.startsWith(Header));
    QCOMPARE(valuesAndLamps(log), (QStringList{"7|1", "120|13", "7|1", "120|13", "255|", "7|1"}));
    QCOMPARE(run.terminated(), 0);
    QCOMPARE(run.said().size(), 1);
}

void TestRecordEdges::readerGoneEndsTheRun_data()
{
    QTest::addColumn<bool>("goneAtStart");

    QTest::newRow("gone before the start") << true;
    QTest::newRow("gone after a line") << false;
}

// --no-window --log - | head: what it records reaches nobody any more, so the run ends, with a
// status of its own.
void TestRecordEdges::readerGoneEndsTheRun()
{
    QFETCH(bool, goneAtStart);

    Run run;
    OutputPipe output;
    output.into(run.process);
    if (goneAtStart)
        output.closeReadEnd();
    run.start({"--log", "-"});
    output.closeWriteEnd();
    if (!goneAtStart) {
        run.give(7);
        QVERIFY(output.readUntil(",0,1,0,0,0,1\n"));
        output.closeReadEnd();
        run.give(120);
    }
    QVERIFY(run.process.waitForFinished());
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 3);
    QCOMPARE(run.said().last(), "portlampen: cannot write to the log file \"-\": its reader has "
                                "gone; logging stops");
    QCOMPARE(run.said().size(), goneAtStart ? 1 : 2);
}

QTEST_GUILESS_MAIN(TestRecordEdges)
#include "tst_record_edges.moc"
