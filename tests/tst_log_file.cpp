/*
 * Runs LogFile against real files, a device that refuses writes and a pipe without a reader. The
 * tests open a log with a header, pass it lines, then compare the bytes on disk, the state of
 * isWriting() and the text in the diagnostics stream. The pipe test relies on SIGPIPE being
 * ignored, which Qt Test's call of initTestCase() before the other slots sets up.
 */
#include "file_contents.h"
#include "log_file.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string Header = "header\n";

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headerOnlyIntoAnEmptyFile_data();
    void headerOnlyIntoAnEmptyFile();
    void secondRunAppends();
    void failedWriteStopsWithOneLine();
    void brokenPipeStopsQuietly();

private:
    // Shared by the tests and their rows, so file names in it must differ: the row tags and
    // "runs".
    QTemporaryDir folder_;
};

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

    QTest::newRow("new file") << false << QByteArray() << QByteArray("header\nline\n");
    QTest::newRow("empty file") << true << QByteArray() << QByteArray("header\nline\n");
    QTest::newRow("file with lines") << true << QByteArray("old\n") << QByteArray("old\nline\n");
    // Appending to whatever is there, even a line without its end.
    QTest::newRow("file cut short") << true << QByteArray("ol") << QByteArray("olline\n");
}

void TestLogFile::headerOnlyIntoAnEmptyFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    const QString name = folder_.filePath(QTest::currentDataTag());
    if (exists) {
        // Closed at the end of this block, which flushes the buffered bytes; otherwise the log
        // could still find the file empty and write its header.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    std::ostringstream diagnostics;
    LogFile log(diagnostics);
    QVERIFY(log.open(name, Header));
    log.writeLine("line\n");
    // On disk at once, before the log is closed.
    QCOMPARE(fileContents(name), after);
    QVERIFY(log.isWriting());
    QCOMPARE(diagnostics.str(), "");
}

void TestLogFile::secondRunAppends()
{
    const QString name = folder_.filePath(QStringLiteral("runs"));
    // Fixes the mode expected below whatever the caller's umask: 0666 & ~027 = 0640.
    const mode_t previousMask = ::umask(027);
    for (const char *line : {"first\n", "second\n"}) {
        // Destroyed at the end of each pass, so the second open meets a file that already has
        // content and adds no header.
        LogFile log;
        QVERIFY(log.open(name, Header));
        log.writeLine(line);
    }
    ::umask(previousMask);
    QCOMPARE(fileContents(name), "header\nfirst\nsecond\n");
    // Like any new file: 0666 less the umask.
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0640));
}

void TestLogFile::failedWriteStopsWithOneLine()
{
    // Every write to /dev/full fails as on a full disk; the header is the first.
    std::ostringstream diagnostics;
    LogFile log(diagnostics);
    // Opening succeeds even though the header could not be written; only isWriting() tells.
    QVERIFY(log.open(QStringLiteral("/dev/full"), Header));
    QVERIFY(!log.isWriting());
    log.writeLine("line\n");
    QCOMPARE(diagnostics.str(), "portlampen: cannot write to the log file \"/dev/full\": No space "
                                "left on device; logging stops\n");
}

void TestLogFile::brokenPipeStopsQuietly()
{
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    const int standardOutput = ::dup(STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[1]);

    std::ostringstream diagnostics;
    // Results are kept until standard output is back, since a failing check would return at once
    // and report into the broken pipe. Both start at the value that fails.
    bool opened = false;
    bool writingAfterHeader = true;
    {
        LogFile log(diagnostics);
        opened = log.open(QStringLiteral("-"), Header);
        writingAfterHeader = log.isWriting();
        log.writeLine("line\n");
    }
    // Asked before the dup2 below, which would reopen the descriptor and hide that the log had
    // closed it.
    const bool leftOpen = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
    // Standard output is the test's own report: back to it before checking.
    ::dup2(standardOutput, STDOUT_FILENO);
    ::close(standardOutput);
    QVERIFY(opened);
    QVERIFY(!writingAfterHeader);
    // Unlike the full disk, a reader that has gone gives no message.
    QCOMPARE(diagnostics.str(), "");
    QVERIFY2(leftOpen, "the log closed standard output");
}

QTEST_APPLESS_MAIN(TestLogFile)
#include "tst_log_file.moc"
