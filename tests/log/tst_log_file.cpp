/*
 * Drives LogFile through its whole life, from opening to destruction, and checks the bytes left
 * behind, the state it reports and the exact text of its diagnostics. Ordinary files, /dev/full,
 * FIFOs and a redirected standard output give real results, while failures that are hard to cause
 * come from fakeWrite and fakeClose, handed over as FakeCalls. The fakes are steered by variables
 * shared by the whole program, so a test that uses them sets the script and puts the call counter
 * back to 0 before it opens the log. Files live in one temporary folder, named mostly after the
 * data row.
 */
#include "log/log_file.h"
#include "tests/support/file_contents.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The expected contents below spell this text out again, so a change here has to be made there
// too.
const std::string Header = "header\n";

// What the fake write does on each call in turn: take this many bytes (to the file, or fewer
// if fewer are asked for), or fail with -errno, or take none and report nothing (0).
QList<int> writeResults;
// A line another writer appends after the given call, before the next one.
int appendAfterCall = -1;
QString appendTo;
// Picks the entry of writeResults for the next call. A value left over from an earlier test would
// skip the start of the script, so it goes back to 0 with each new script.
int writeCalls = 0;
// 0 lets fakeClose succeed and a negative value is the -errno it reports. It outlives the test
// that sets it, so that test has to clear it again.
int closeResult = 0;

// Calls beyond the end of writeResults take all the bytes asked for, so an empty list makes a
// plain working write. Bytes taken really reach the file, which lets the tests read back what a
// part-way failure left.
ssize_t fakeWrite(int descriptor, const void *data, std::size_t size)
{
    const int call = writeCalls++;
    // With -1, meaning no other writer, the sum is 0 and would match the first call, hence the
    // second condition.
    if (call == appendAfterCall + 1 && appendAfterCall >= 0) {
        // Closed at the end of this block, so its line is in the file before the current call
        // writes or fails.
        QFile other(appendTo);
        if (other.open(QIODevice::Append))
            other.write("other\n");
    }
    const int result = call < writeResults.size() ? writeResults[call] : int(size);
    if (result < 0) {
        errno = -result;
        return -1;
    }
    // The smaller of the two sizes keeps a generous entry such as 100 from reading past the end of
    // a 6-byte line.
    return result == 0 ? 0 : ::write(descriptor, data, std::min(size, std::size_t(result)));
}

// The descriptor is really closed even when a failure is reported, so the tests leak none. errno
// is set after the real close, which could otherwise overwrite it.
int fakeClose(int descriptor)
{
    ::close(descriptor);
    if (closeResult < 0)
        errno = -closeResult;
    return closeResult < 0 ? -1 : 0;
}

const LogFileCalls FakeCalls{.write = fakeWrite, .close = fakeClose};

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headerOnlyIntoAnEmptyFile_data();
    void headerOnlyIntoAnEmptyFile();
    void secondRunAppends();
    void headerAgainAfterCutToEmpty_data();
    void headerAgainAfterCutToEmpty();
    void failedWriteStopsWithOneLine();
    void failedWriteLeavesNoPartLine_data();
    void failedWriteLeavesNoPartLine();
    void keptTryingCountsTheLostLines();
    void failedCloseIsReported_data();
    void failedCloseIsReported();
    void fifoWithoutReaderIsRefused();
    void fifoReaderGoneStopsWithOneLine();
    void brokenPipeStopsWithOneLine();
    void unreadStandardOutputStopsWithoutWaiting();

private:
    // Shared by all tests, and some row names occur in two of them. The "new file" row of
    // headerOnlyIntoAnEmptyFile needs its name unused, which holds because Qt Test runs the slots
    // in the order declared and that one comes before headerAgainAfterCutToEmpty.
    QTemporaryDir folder_;
};

// The default action of SIGPIPE ends the process, so without this the first write to a pipe with
// no reader would end the whole test run instead of failing one call.
void TestLogFile::initTestCase()
{
    // As the program does, so that a reader that has gone shows as EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

void TestLogFile::headerOnlyIntoAnEmptyFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << false << QByteArray() << QByteArray("header\nline\nline\n");
    QTest::newRow("empty file") << true << QByteArray() << QByteArray("header\nline\nline\n");
    QTest::newRow("file with lines")
        << true << QByteArray("old\n") << QByteArray("old\nline\nline\n");
    // A line without its end (a crash, a full disk) keeps what it has, and the new lines start
    // on lines of their own.
    QTest::newRow("file cut short") << true << QByteArray("ol") << QByteArray("ol\nline\nline\n");
    // The first line here differs from Header and still no header is added: only an empty file
    // gets one. The line end added after the last comma closes the broken row, so that the next
    // one stays readable.
    QTest::newRow("log cut inside a row")
        << true << QByteArray("time,value\n2026-12-14T12:00:00.000+00:00,7,0,1,0,0,0,")
        << QByteArray("time,value\n2026-12-14T12:00:00.000+00:00,7,0,1,0,0,0,\nline\nline\n");
}

void TestLogFile::headerOnlyIntoAnEmptyFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    const QString name = folder_.filePath(QTest::currentDataTag());
    if (exists)
        QVERIFY(writeFile(name, before));
    std::ostringstream diagnostics;
    LogFile log(diagnostics);
    QVERIFY(log.open(QFile::encodeName(name), Header));
    log.writeLine("line\n");
    log.writeLine("line\n");
    // On disk at once, before the log is closed.
    QCOMPARE(fileContents(name), after);
    QVERIFY(log.isWriting());
    QCOMPARE(diagnostics.str(), "");
}

void TestLogFile::secondRunAppends()
{
    const QString name = folder_.filePath(QStringLiteral("runs"));
    // The umask belongs to the whole process, so the old one is put back after the loop. 027 takes
    // write from the group and everything from others, which turns 0666 into 0640.
    const mode_t previousMask = ::umask(027);
    for (const char *line : {"first\n", "second\n"}) {
        // Made anew in each pass: its destructor ends the first run, and the second open finds
        // "header\nfirst\n" and adds no header.
        LogFile log;
        QVERIFY(log.open(QFile::encodeName(name), Header));
        log.writeLine(line);
    }
    ::umask(previousMask);
    QCOMPARE(fileContents(name), "header\nfirst\nsecond\n");
    // Like any new file: 0666 less the umask.
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0640));
}

void TestLogFile::headerAgainAfterCutToEmpty_data()
{
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("new file") << QByteArray();
    QTest::newRow("file with lines") << QByteArray("header\nold\n");
    // Its missing line end went with the rest.
    QTest::newRow("file cut short") << QByteArray("header\nol");
}

// As logrotate's copytruncate or truncate -s 0 leave it while the log is being written.
void TestLogFile::headerAgainAfterCutToEmpty()
{
    QFETCH(QByteArray, before);

    const QString name = folder_.filePath(QTest::currentDataTag());
    QVERIFY(writeFile(name, before));
    std::ostringstream diagnostics;
    LogFile log(diagnostics);
    QVERIFY(log.open(QFile::encodeName(name), Header));
    log.writeLine("first\n");
    // The log still has the file open. A write at its old offset would leave zero bytes in front
    // of the header, and the comparison of the whole contents would show them.
    QVERIFY(QFile::resize(name, 0));
    log.writeLine("second\n");
    log.writeLine("third\n");
    QCOMPARE(fileContents(name), "header\nsecond\nthird\n");
    // A second cut, since the header has to come back after every cut and not just the first.
    // "third" above shows that it comes once for each.
    QVERIFY(QFile::resize(name, 0));
    log.writeLine("fourth\n");
    QCOMPARE(fileContents(name), "header\nfourth\n");
    QVERIFY(log.isWriting());
    QCOMPARE(diagnostics.str(), "");
}

void TestLogFile::failedWriteStopsWithOneLine()
{
    // Every write to /dev/full fails as on a full disk; the header is the first.
    std::ostringstream diagnostics;
    LogFile log(diagnostics);
    // Opening succeeds although the header cannot be written: the failure shows in isWriting() and
    // the diagnostics, not in the result of open().
    QVERIFY(log.open(QByteArray("/dev/full"), Header));
    QVERIFY(!log.isWriting());
    log.writeLine("line\n");
    QCOMPARE(diagnostics.str(), "portlampen: cannot write to the log file \"/dev/full\": No space "
                                "left on device; logging stops\n");
}

void TestLogFile::failedWriteLeavesNoPartLine_data()
{
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<bool>("appendedMeanwhile");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("reason");

    const QByteArray before("old\n");
    // The file is not empty, so no header is written and the first entry of each list meets the
    // line itself. Here "a wh" gets in, the next call fails, and the file has to be cut back from
    // 8 bytes to the 4 of "old\n".
    QTest::newRow("disk full part-way")
        << QList<int>{4, -ENOSPC} << false << before << "No space left on device";
    QTest::newRow("disk full at once")
        << QList<int>{-ENOSPC} << false << before << "No space left on device";
    QTest::newRow("nothing taken, nothing said")
        << QList<int>{0} << false << before << "the system took none of the line";
    // Takes "a " and then "who", so the 5 bytes to cut away come from two calls.
    QTest::newRow("part taken, then nothing")
        << QList<int>{2, 3, 0} << false << before << "the system took none of the line";
    // EINTR is no failure but a reason to try again: the second call takes 4 bytes, and the
    // fourth, past the end of the list, takes the other 9 of the 13. The empty reason marks the
    // row in which logging goes on.
    QTest::newRow("interrupted, then written")
        << QList<int>{-EINTR, 4, -EINTR} << false << before + "a whole line\n"
        << "";
    // Another writer's line after the part is never cut away.
    QTest::newRow("another writer appended after the part")
        << QList<int>{4, -ENOSPC} << true << before + "a wh" + "other\n"
        << "No space left on device";
}

void TestLogFile::failedWriteLeavesNoPartLine()
{
    QFETCH(QList<int>, results);
    QFETCH(bool, appendedMeanwhile);
    QFETCH(QByteArray, after);
    QFETCH(QString, reason);
    const QString name = folder_.filePath(QTest::currentDataTag());
    QVERIFY(writeFile(name, "old\n"));
    writeResults = results;
    writeCalls = 0;
    appendTo = name;
    // 0 puts the other line between the first call, which takes the part, and the second, which
    // fails.
    appendAfterCall = appendedMeanwhile ? 0 : -1;

    std::ostringstream diagnostics;
    LogFile log(diagnostics, FakeCalls);
    QVERIFY(log.open(QFile::encodeName(name), Header));
    log.writeLine("a whole line\n");

    QCOMPARE(fileContents(name), after);
    QCOMPARE(log.isWriting(), reason.isEmpty());
    QCOMPARE(QString::fromStdString(diagnostics.str()),
             reason.isEmpty() ? QString()
                              : "portlampen: cannot write to the log file \"" + name +
                                    "\": " + reason + "; logging stops\n");
    // Stopped for good: nothing more is tried.
    const int calls = writeCalls;
    log.writeLine("more\n");
    if (!reason.isEmpty())
        QCOMPARE(writeCalls, calls);
}

// Without a window: a full disk loses lines, and the log goes on when it has room again.
void TestLogFile::keptTryingCountsTheLostLines()
{
    const QString name = folder_.filePath("full-for-a-while.csv");
    QVERIFY(writeFile(name, "old\n"));
    // One line goes, one goes in part, two take nothing, then all go.
    writeResults = {100, 3, -ENOSPC, -ENOSPC, -ENOSPC};
    // Six calls for five lines: call 0 takes "first", calls 1 and 2 take "sec" and fail, 3 and 4
    // fail for "third" and "fourth", and call 5 is past the list and takes "fifth".
    writeCalls = 0;
    appendAfterCall = -1;

    std::ostringstream diagnostics;
    LogFile log(diagnostics, FakeCalls);
    log.keepTryingAfterFailure();
    QVERIFY(log.open(QFile::encodeName(name), Header));
    for (const char *line : {"first\n", "second\n", "third\n", "fourth\n", "fifth\n"})
        log.writeLine(line);

    QVERIFY(log.isWriting());
    QCOMPARE(fileContents(name), QByteArray("old\nfirst\nfifth\n"));
    // Two messages for three failures: one when lines begin to be lost and one with the count when
    // they stop. The line written in part counts as lost, as its part is cut away.
    QCOMPARE(QString::fromStdString(diagnostics.str()),
             "portlampen: cannot write to the log file \"" + name +
                 "\": No space left on device; lines are lost until it takes them again\n"
                 "portlampen: the log file \"" +
                 name + "\" takes lines again; 3 lines were lost\n");
}

void TestLogFile::failedCloseIsReported_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QString>("diagnostics");

    QTest::newRow("at the end") << false
                                << "portlampen: cannot close the log file \"%1\": Input/output "
                                   "error; its last lines may be lost\n";
    // The failed write has said it all.
    QTest::newRow("after a failed write")
        << true
        << "portlampen: cannot write to the log file \"%1\": No space left on device; logging "
           "stops\n";
}

void TestLogFile::failedCloseIsReported()
{
    QFETCH(bool, writeFails);
    QFETCH(QString, diagnostics);
    const QString name = folder_.filePath(QTest::currentDataTag());
    // The file is new, so the header uses up the first entry, 100, and the line meets -ENOSPC.
    // With the empty list both are written and only the close fails.
    writeResults = writeFails ? QList<int>{100, -ENOSPC} : QList<int>{};
    writeCalls = 0;
    appendAfterCall = -1;
    closeResult = -EIO;
    // Outlives the log, because the message about closing is written while the log is destroyed at
    // the end of the block.
    std::ostringstream stream;
    {
        LogFile log(stream, FakeCalls);
        QVERIFY(log.open(QFile::encodeName(name), Header));
        log.writeLine("line\n");
    }
    // Cleared before the comparison, which leaves the function when it fails and would pass the
    // error on to later tests.
    closeResult = 0;
    QCOMPARE(QString::fromStdString(stream.str()), diagnostics.arg(name));
}

void TestLogFile::fifoWithoutReaderIsRefused()
{
    const QString name = folder_.filePath(QStringLiteral("no reader"));
    QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    std::ostringstream diagnostics;
    LogFile log(diagnostics);

    // Would wait for a reader for ever if it blocked.
    QVERIFY(!log.open(QFile::encodeName(name), Header));

    QVERIFY(!log.isWriting());
    // The system's own text for this error, ENXIO, is "No such device or address" on Linux, so the
    // log has to put the cause in words itself.
    QCOMPARE(QString::fromStdString(diagnostics.str()),
             "portlampen: cannot open the log file \"" + name +
                 "\": no program reads from this FIFO\n");
}

void TestLogFile::fifoReaderGoneStopsWithOneLine()
{
    const QString name = folder_.filePath(QStringLiteral("reader gone"));
    const QByteArray path = QFile::encodeName(name);
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    // Opened before the log, which refuses a FIFO without a reader. Without O_NONBLOCK this call
    // would wait for a writer that the same thread has yet to open.
    const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    std::ostringstream diagnostics;
    LogFile log(diagnostics);
    QVERIFY(log.open(QFile::encodeName(name), Header));
    log.writeLine("line\n");
    char got[64] = {};
    QCOMPARE(::read(reader, got, sizeof got), ssize_t(Header.size() + 5));
    // One header only, although a FIFO's size reads as 0 on Linux even with bytes waiting: the
    // rule that an emptied file gets its header again must not reach FIFOs.
    QCOMPARE(QByteArray(got), "header\nline\n");

    ::close(reader);
    log.writeLine("line\n");
    log.writeLine("line\n");

    QVERIFY(!log.isWriting());
    QCOMPARE(QString::fromStdString(diagnostics.str()),
             "portlampen: cannot write to the log file \"" + name +
                 "\": its reader has gone; logging stops\n");
}

void TestLogFile::brokenPipeStopsWithOneLine()
{
    // With the reading end closed at once, the very first write, the header, fails with EPIPE.
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    const int standardOutput = ::dup(STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[1]);

    std::ostringstream diagnostics;
    bool opened = false;
    bool writingAfterHeader = true;
    {
        LogFile log(diagnostics);
        opened = log.open(QByteArray("-"), Header);
        writingAfterHeader = log.isWriting();
        log.writeLine("line\n");
    }
    // Asked after the log is destroyed, which is when it could have closed the descriptor, and
    // before dup2 below opens that number again and hides the answer.
    const bool leftOpen = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
    // Standard output is the test's own report: back to it before checking.
    ::dup2(standardOutput, STDOUT_FILENO);
    ::close(standardOutput);
    QVERIFY(opened);
    QVERIFY(!writingAfterHeader);
    QCOMPARE(diagnostics.str(), "portlampen: cannot write to the log file \"-\": its reader has "
                                "gone; logging stops\n");
    QVERIFY2(leftOpen, "the log closed standard output");
}

void TestLogFile::unreadStandardOutputStopsWithoutWaiting()
{
    // A pipe nobody reads, as behind "portlampen --log - | less" with less stopped: once it is
    // full, a blocking write would hold the window for ever.
    int pipeEnds[2];
    // The reading end stays open until the log is gone. Closed earlier, it would make the writes
    // fail with EPIPE, the case of brokenPipeStopsWithOneLine, instead of filling the pipe.
    QCOMPARE(::pipe(pipeEnds), 0);
    const int standardOutput = ::dup(STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[1]);

    std::ostringstream diagnostics;
    int linesWritten = 0;
    {
        LogFile log(diagnostics);
        log.open(QByteArray("-"), Header);
        // A Linux pipe holds 65536 bytes by default, so these 47-byte lines fill it after about
        // 1400. The limit ends the loop if the log goes on regardless.
        while (log.isWriting() && linesWritten < 100000) {
            log.writeLine("2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1,13\n");
            ++linesWritten;
        }
    }
    ::dup2(standardOutput, STDOUT_FILENO);
    ::close(standardOutput);
    ::close(pipeEnds[0]);
    QVERIFY2(linesWritten < 100000, "the log never noticed the full pipe");
    QCOMPARE(diagnostics.str(), "portlampen: cannot write to the log file \"-\": its reader does "
                                "not keep up; logging stops\n");
}

QTEST_APPLESS_MAIN(TestLogFile)
#include "tst_log_file.moc"
