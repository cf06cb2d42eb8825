// The program itself started with --replay: what it says and does before its window can only
// be seen from outside the process.
#include "log/log_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QtTest>

namespace {

// Gives one log line per value, each a second after the one before. The start carries a fixed
// offset of 3600 s from UTC, so it does not depend on the time zone of the machine.
QByteArray logOf(const QList<int> &values)
{
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0), QTimeZone(3600));
    std::string log = logHeader();
    for (int n = 0; n < values.size(); ++n)
        log += logLine(start.addSecs(n), values[n], LampSet());
    return QByteArray::fromStdString(log);
}

} // namespace

class TestReplayOption : public QObject
{
    Q_OBJECT

private slots:
    void unreadableLinesAreCountedOnOneLine();
    void standardInputOutlivesItsEnd();
};

void TestReplayOption::unreadableLinesAreCountedOnOneLine()
{
    QTemporaryDir folder;
    {
        QList<QByteArray> lines = logOf({120, 13, 7, 0}).split('\n');
        lines[2] = "2026-12-14T08:00:01.000+01:00,13,kaputt";
        lines.insert(4, "kein Eintrag");
        QVERIFY(
            writeFile(QDir(folder.path()).filePath(QStringLiteral("werte.csv")), lines.join('\n')));
    }
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessEnvironment(offscreen());
    // QProcess reads from standard output unless told otherwise, but the lines waited for come on
    // standard error.
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--replay"), QStringLiteral("werte.csv")});
    const QStringList lines = waitForProgramLines(process, 2);
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished());
    QCOMPARE(lines,
             QStringList({"portlampen: skipped 2 unreadable lines of the log \"werte.csv\", the "
                          "first at line 3",
                          "portlampen: replaying \"werte.csv\", 3 changes over 3 s, instead of a "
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
    // A last line without its LF is read at the end of the input: its complaint shows that the
    // end has come.
    process.write("120\nkaputt");
    // The channel closes only after the pending bytes have been written, so "kaputt" arrives
    // before the end of the input does.
    process.closeWriteChannel();
    const QStringList lines = waitForProgramLines(process, 2);
    QCOMPARE(lines,
             QStringList({"portlampen: replaying standard input, one value a line, instead of a "
                          "port",
                          "portlampen: standard input, line 2: not a value from 0 to 255 (decimal "
                          "or 0x-hex); ignored"}));
    // Time for an end that the input's end would have brought about.
    QTest::qWait(100);
    // The wait above also runs the event loop, through which QProcess learns of an exit; state()
    // alone would go on saying Running.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished());
}

QTEST_GUILESS_MAIN(TestReplayOption)
#include "tst_replay_option.moc"
