// The real program on an X server of the test's own, driven as a person drives it: the
// start-up notice, "lesen", values on standard input, and one of the three ends of a run. What
// app/ wires together (the log, "Verlauf", the save at each end) can only be seen this way.
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"
#include "tests/support/session_manager.h"
#include "tests/support/xvfb_display.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <memory>

#include <unistd.h>

namespace {

// Each wait is on a state; the bound is only for a program that never gets there, and is
// generous for a loaded machine (a run takes about two seconds). A wait that fails takes three
// times as long: QtTest then looks whether a longer bound would have done.
constexpr int Bound = 30'000;

// Lines end in LF alone here and in CR LF once the program has written the table, which ends
// with the empty row to type into.
const QByteArray TableWritten("120\n13\n");
const QByteArray TableSaved("120\r\n13\r\n\r\n\r\n");

// "lesen" stands at 200,208 in Form1's client area, 97 by 17; its box is at its left.
constexpr QPoint Lesen(207, 216);

enum class End
{
    CloseBox,
    Sigterm,
    SessionEnd,
    SessionEndWithoutInteraction
};

// The log's lines after its header, each without its time.
QStringList loggedReadings(const QString &path)
{
    QStringList readings;
    const QList<QByteArray> lines = fileContents(path).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            readings << QString::fromUtf8(lines[i].mid(lines[i].indexOf(',') + 1));
    }
    return readings;
}

} // namespace

class TestProgramEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aRunLogsAndEndsWithTheTableSaved_data();
    void aRunLogsAndEndsWithTheTableSaved();
    void theDisplayGoneSavesAChangedTable_data();
    void theDisplayGoneSavesAChangedTable();
};

void TestProgramEndToEnd::initTestCase()
{
    if (!XvfbDisplay::installed())
        QSKIP("Xvfb is not installed (scripts/install-deps.sh test installs it)");
}

void TestProgramEndToEnd::aRunLogsAndEndsWithTheTableSaved_data()
{
    QTest::addColumn<End>("end");
    QTest::newRow("close box") << End::CloseBox;
    QTest::newRow("SIGTERM") << End::Sigterm;
    QTest::newRow("end of the session") << End::SessionEnd;
    QTest::newRow("end of the session without interaction") << End::SessionEndWithoutInteraction;
}

void TestProgramEndToEnd::aRunLogsAndEndsWithTheTableSaved()
{
    QFETCH(End, end);

    XvfbDisplay display;
    QVERIFY2(display.start(Bound), "Xvfb did not start");
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString table = dir.filePath(QStringLiteral("werte.dat"));
    const QString log = dir.filePath(QStringLiteral("f.csv"));
    {
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(TableWritten), TableWritten.size());
    }

    QProcessEnvironment environment = display.programEnvironment(folder.path());
    std::unique_ptr<SessionManager> session;
    if (end == End::SessionEnd || end == End::SessionEndWithoutInteraction) {
        session = std::make_unique<SessionManager>();
        QVERIFY2(!session->address().isEmpty(), "the session manager cannot listen");
        environment.insert(QStringLiteral("SESSION_MANAGER"), session->address());
    }

    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.setProcessEnvironment(environment);
    // A group of its own, in which nothing may be left once it has ended.
    program.setChildProcessModifier([] { ::setpgid(0, 0); });
    program.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--replay"), QStringLiteral("-"), QStringLiteral("--log"), log,
                   QStringLiteral("--history")});
    QVERIFY(program.waitForStarted(Bound));
    const pid_t group = pid_t(program.processId());
    // Read while the start-up notice is up, long before "lesen" is ticked.
    program.write("120\n");
    if (session)
        QTRY_VERIFY_WITH_TIMEOUT(session->clientRegistered(), Bound);

    // The start-up notice carries the program's name as its title.
    unsigned long notice = 0;
    QTRY_VERIFY_WITH_TIMEOUT((notice = display.viewableWindow(QStringLiteral("portlampen"))) != 0,
                             Bound);
    display.pressKey(notice, "Return");
    unsigned long form1 = 0;
    QTRY_VERIFY_WITH_TIMEOUT((form1 = display.viewableWindow(QStringLiteral("Form1"))) != 0, Bound);
    QTRY_VERIFY_WITH_TIMEOUT(display.viewableWindow(QStringLiteral("Verlauf")), Bound);

    display.click(form1, Lesen);
    const QString lampsOf120 = QStringLiteral("120,1,1,1,1,1,13");
    QTRY_COMPARE_WITH_TIMEOUT(loggedReadings(log), QStringList{lampsOf120}, Bound);
    program.write("7\n");
    const QStringList readings{lampsOf120, QStringLiteral("7,0,1,0,0,0,")};
    QTRY_COMPARE_WITH_TIMEOUT(loggedReadings(log), readings, Bound);

    switch (end) {
    case End::CloseBox:
        display.requestClose(form1);
        break;
    case End::Sigterm:
        program.terminate();
        break;
    case End::SessionEnd:
    case End::SessionEndWithoutInteraction:
        session->endSession(end == End::SessionEnd ? SessionManager::Interaction::Allowed
                                                   : SessionManager::Interaction::None);
        QTRY_VERIFY_WITH_TIMEOUT(session->saveDone().has_value(), Bound);
        QVERIFY(*session->saveDone());
        QVERIFY(!session->shutdownCancelled());
        // Saved by the time the program says it has: the session may end the next moment.
        QCOMPARE(fileContents(table), TableSaved);
        session->die();
        break;
    }

    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, Bound);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QByteArray standardError = program.readAllStandardError();
    QVERIFY2(program.exitCode() == 0, standardError.constData());
    QCOMPARE(::kill(-group, 0), -1);
    QCOMPARE(errno, ESRCH);
    QCOMPARE(fileContents(table), TableSaved);
    QCOMPARE(programLines(standardError),
             QStringList{"portlampen: replaying standard input, one value a line, instead of a "
                         "port"});
    const QList<QByteArray> lines = fileContents(log).split('\n');
    QCOMPARE(lines.first(),
             "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps");
    QCOMPARE(loggedReadings(log), readings);
    for (qsizetype i = 1; i < lines.size() - 1; ++i) {
        const QByteArray time = lines[i].left(lines[i].indexOf(','));
        QVERIFY2(QDateTime::fromString(QString::fromLatin1(time), Qt::ISODateWithMs).isValid(),
                 time.constData());
    }
    QVERIFY(lines.last().isEmpty());
}

void TestProgramEndToEnd::theDisplayGoneSavesAChangedTable_data()
{
    QTest::addColumn<bool>("tableWritable");

    QTest::newRow("werte.dat writable") << true;
    QTest::newRow("werte.dat read-only") << false;
}

// The X server ends under a table typed into, as a dropped ssh -X or a crashed desktop ends it:
// Qt ends the program, and the table is saved first as at the end of a session, or kept in the
// data folder where werte.dat cannot be written.
void TestProgramEndToEnd::theDisplayGoneSavesAChangedTable()
{
    QFETCH(bool, tableWritable);

    auto display = std::make_unique<XvfbDisplay>();
    QVERIFY2(display->start(Bound), "Xvfb did not start");
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString table = dir.filePath(QStringLiteral("werte.dat"));
    const QString log = dir.filePath(QStringLiteral("f.csv"));
    {
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(TableWritten), TableWritten.size());
    }
    if (!tableWritable)
        QVERIFY(QFile::setPermissions(table, QFile::ReadOwner));

    QProcessEnvironment environment = display->programEnvironment(folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--replay"), QStringLiteral("-"), QStringLiteral("--log"), log});
    QVERIFY(program.waitForStarted(Bound));
    program.write("120\n");

    unsigned long notice = 0;
    QTRY_VERIFY_WITH_TIMEOUT((notice = display->viewableWindow(QStringLiteral("portlampen"))) != 0,
                             Bound);
    display->pressKey(notice, "Return");
    unsigned long form1 = 0;
    QTRY_VERIFY_WITH_TIMEOUT((form1 = display->viewableWindow(QStringLiteral("Form1"))) != 0,
                             Bound);
    display->click(form1, Lesen);
    QTRY_COMPARE_WITH_TIMEOUT(loggedReadings(log), QStringList{"120,1,1,1,1,1,13"}, Bound);
    // "3" into the lamp cell of row 1, which the grid (24, 0; its header 20 high, columns 50
    // wide) has at 74 to 124, 20 to 40: the next tick logs its lamp.
    display->click(form1, QPoint(99, 30));
    display->pressKey(form1, "3");
    QTRY_COMPARE_WITH_TIMEOUT(loggedReadings(log),
                              (QStringList{"120,1,1,1,1,1,13", "120,1,1,1,1,1,3"}), Bound);

    display->end();

    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, Bound);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QByteArray standardError = program.readAllStandardError();
    QVERIFY2(standardError.contains("The X11 connection broke"), standardError.constData());
    const QStringList lines = programLines(standardError);
    const QByteArray saved("120\r\n3\r\n\r\n\r\n");
    if (tableWritable) {
        // As a run that saved: the table is what it left.
        QVERIFY2(program.exitCode() == 0, standardError.constData());
        QCOMPARE(fileContents(table), saved);
        QCOMPARE(lines.last(),
                 "portlampen: the display went away; the table was saved as at the end of a "
                 "session");
        return;
    }
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(QFile::setPermissions(table, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(fileContents(table), TableWritten);
    const QDir data(dir.filePath(QStringLiteral("data/portlampen")));
    const QStringList kept = data.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(fileContents(data.filePath(kept.first())), saved);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].startsWith("portlampen: cannot write werte.dat in ") &&
                 lines[1].endsWith("; this copy's table is kept as " + data.filePath(kept.first())),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], "portlampen: the table was not written to werte.dat; the display went "
                       "away, and the program with it");
}

QTEST_GUILESS_MAIN(TestProgramEndToEnd)
#include "tst_program_end_to_end.moc"
