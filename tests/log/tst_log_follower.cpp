/*
 * Tests how LogFollower fills a ChangeStore from a log file on disk and keeps it in step while
 * that file grows, is emptied, is moved away or is replaced. The tests make real files in one
 * temporary folder, open them through a Follower, and check both results: the changes in the store
 * and the exact text of the diagnostics. Where only open() is tested, no event loop runs. Where
 * following is tested, startFollowing() comes after open(), and the file checks happen while the
 * test waits on a signal or a condition.
 */
#include "log/log_follower.h"
#include "log/log_line.h"
#include "record/change_store.h"
#include "tests/support/file_contents.h"
#include "tests/support/record_times.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <sstream>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

// The fixed offset of one hour keeps the written times the same in whatever time zone the test
// runs.
const QDateTime Begin(QDate(2026, 12, 14), QTime(8, 15), Qt::OffsetFromUTC, 3600);

// The time counts in tenths of a second from Begin, so line(12, 3) is stamped 08:15:01.2. The
// lamps are the same in every such line, so two of them differ in state only by their value.
QByteArray line(int tenths, int value)
{
    return QByteArray::fromStdString(logLine(Begin.addMSecs(tenths * 100), value, LampSet(1)));
}

// An hour ago, so that an unfinished last line counts as torn off.
void makeOld(const QString &path)
{
    // Both the access and the modification time are set, since utimes takes the two together.
    const timeval hourAgo{::time(nullptr) - 3600, 0};
    const timeval times[2] = {hourAgo, hourAgo};
    QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// Checks the file often, so that a wait for it to see a write is short.
struct Follower
{
    // The follower is given the store and the stream, so both stand before it: members are built
    // in this order and destroyed in reverse, and the two outlive the follower.
    ChangeStore store;
    std::ostringstream diagnostics;
    LogFollower follower{store, diagnostics, std::chrono::milliseconds(10)};
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is no
// test of its own, but supplies the rows for the slot it is named after.
class TestLogFollower : public QObject
{
    Q_OBJECT

private slots:
    void readsTheWholeLog();
    void noReadingIsAStateOfItsOwn();
    void reportsSkippedLinesOnce_data();
    void reportsSkippedLinesOnce();
    void followsTheGrowingFile();
    void followsTheNameLikeTailF_data();
    void followsTheNameLikeTailF();
    void saysWhenTheNameLeadsToWhatIsNoLog();
    void refusesWhatIsNoLog_data();
    void refusesWhatIsNoLog();

private:
    // One folder serves all tests and all rows, so a file left by one is still there for the next.
    // Tests therefore use names of their own or clear up behind them.
    QTemporaryDir folder_;
    QString path(const char *name) const { return QDir(folder_.path()).filePath(name); }
};

void TestLogFollower::readsTheWholeLog()
{
    const QString log = path("whole.csv");
    QByteArray text = QByteArray::fromStdString(logHeader());
    for (int i = 0; i < 100'000; ++i)
        text += line(i, i % 7 == 0 ? 1 : 2);
    QVERIFY(appendToFile(log, text));

    Follower f;
    QVERIFY(f.follower.open(QFile::encodeName(log)));
    QCOMPARE(f.diagnostics.str(), "");
    QCOMPARE(f.store.begin(), atMsecs(Begin.toMSecsSinceEpoch()));
    QCOMPARE(f.store.end(), atMsecs(Begin.toMSecsSinceEpoch() + 99'999 * 100));
    // Changes only: 1 at every seventh line, 2 after it.
    QCOMPARE(f.store.size(), 2u * 14'286);
}

void TestLogFollower::noReadingIsAStateOfItsOwn()
{
    const QString log = path("no-reading.csv");
    QVERIFY(appendToFile(
        log, QByteArray::fromStdString(logHeader()) + line(0, 255) +
                 QByteArray::fromStdString(noReadingLine(Begin.addMSecs(100), LampSet(1))) +
                 QByteArray::fromStdString(noReadingLine(Begin.addMSecs(200), LampSet(1))) +
                 line(3, 255)));
    Follower f;
    QVERIFY(f.follower.open(QFile::encodeName(log)));
    QCOMPARE(f.diagnostics.str(), "");
    // A read of 255 and a tick without a reading differ, though they light the same lamps.
    QCOMPARE(f.store.size(), 3u);
    QVERIFY(ChangeStore::isReading(f.store.stateAt(0)));
    QCOMPARE(f.store.stateAt(1), ChangeStore::noReading(LampSet(1)));
    QVERIFY(!ChangeStore::isReading(f.store.stateAt(1)));
    // Without a reading the value comes out as 0, so isReading has to be asked before the value is
    // trusted to mean anything.
    QCOMPARE(ChangeStore::valueOf(f.store.stateAt(1)), 0);
    QCOMPARE(ChangeStore::litOf(f.store.stateAt(1)), LampSet(1));
    QCOMPARE(f.store.time(2), atMsecs(Begin.toMSecsSinceEpoch() + 300));
    QCOMPARE(f.store.stateAt(2), ChangeStore::state(255, LampSet(1)));
}

void TestLogFollower::reportsSkippedLinesOnce_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("old");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("changes");

    const QByteArray header = QByteArray::fromStdString(logHeader());
    const QByteArray good = line(1, 3);
    QTest::newRow("hand-edited lines")
        << header + good + "x\n" + good + "2026-12-14T08:15:02.123+01:00,9,0,1,0,0,1,21\n"
        << true << "portlampen: skipped 2 unreadable lines of the log \"%1\", the first at line 3\n"
        << 1;
    QTest::newRow("torn last line of an old file")
        << header + good + good.left(20) << true
        << "portlampen: skipped 1 unreadable line of the log \"%1\", the first at line 3\n"
        << 1;
    // Its writer may be about to end it.
    QTest::newRow("unfinished last line of a fresh file")
        << header + good + good.left(20) << false << "" << 1;
    // Saved without its last line end, and no longer written.
    QTest::newRow("whole last line without its LF, old file")
        << header + good + line(2, 5).chopped(1) << true << "" << 2;
    QTest::newRow("header without its LF, old file") << header.chopped(1) << true << "" << 0;
}

void TestLogFollower::reportsSkippedLinesOnce()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, old);
    QFETCH(QString, report);
    QFETCH(int, changes);

    // Each row gets a file named after its tag, as appending to a shared one would add to the text
    // of the row before.
    const QString log = path(QTest::currentDataTag());
    QVERIFY(appendToFile(log, text));
    if (old)
        makeOld(log);
    Follower f;
    QVERIFY(f.follower.open(QFile::encodeName(log)));
    // An empty report is compared as it is, since QString::arg warns when there is no %1 to
    // replace.
    QCOMPARE(QString::fromStdString(f.diagnostics.str()),
             report.isEmpty() ? report : report.arg(log));
    QCOMPARE(f.store.size(), std::size_t(changes));
}

void TestLogFollower::followsTheGrowingFile()
{
    const QString log = path("growing.csv");
    QVERIFY(appendToFile(log, QByteArray::fromStdString(logHeader()) + line(0, 1)));
    Follower f;
    QVERIFY(f.follower.open(QFile::encodeName(log)));
    f.follower.startFollowing();
    QSignalSpy grown(&f.follower, &LogFollower::grown);

    // The second line arrives with only its first ten bytes, so the store stands at two changes
    // and not three.
    QVERIFY(appendToFile(log, line(1, 2) + line(2, 3).left(10)));
    QVERIFY(grown.wait());
    QCOMPARE(f.store.size(), 2u);
    // A line written in two pieces counts once it is whole.
    QVERIFY(appendToFile(log, line(2, 3).mid(10)));
    QVERIFY(grown.wait());
    QCOMPARE(f.store.size(), 3u);
    QCOMPARE(ChangeStore::valueOf(f.store.stateAt(2)), 3);

    // Emptied, the old record is no longer shown, even before anything new comes.
    QFile::resize(log, 0);
    // The signal also tells of a record that has shrunk to nothing, not just of new lines.
    QVERIFY(grown.wait());
    QCOMPARE(f.store.size(), 0u);
    // Begun anew, the file is read from its start.
    QVERIFY(appendToFile(log, QByteArray::fromStdString(logHeader()) + line(5, 7)));
    QVERIFY(grown.wait());
    QCOMPARE(f.store.size(), 1u);
    QCOMPARE(ChangeStore::valueOf(f.store.stateAt(0)), 7);
    // Emptying and refilling the same file is handled without a message, unlike a change of the
    // file behind the name.
    QCOMPARE(f.diagnostics.str(), "");
}

namespace {

// What happens to the followed name. RenamedOver alone puts a new log there by itself; after the
// others the test writes one.
enum class NameChange
{
    MovedAway,
    RenamedOver,
    Deleted,
    ReplacedByFolder,
};

} // namespace

void TestLogFollower::followsTheNameLikeTailF_data()
{
    QTest::addColumn<NameChange>("change");
    // What is said before a new file comes; empty when it comes at once.
    QTest::addColumn<QString>("meanwhile");

    const QString waiting = "; a new file of that name will be followed from its start\n";
    QTest::newRow("moved away, a new file made at once") << NameChange::MovedAway << QString();
    QTest::newRow("a new file renamed over it") << NameChange::RenamedOver << QString();
    QTest::newRow("moved away, a new file later")
        << NameChange::MovedAway
        << "portlampen: the log \"%1\" is gone (deleted or moved away)" + waiting;
    QTest::newRow("deleted, a new file later")
        << NameChange::Deleted
        << "portlampen: the log \"%1\" is gone (deleted or moved away)" + waiting;
    QTest::newRow("replaced by a folder, later by a file")
        << NameChange::ReplacedByFolder << "portlampen: the log \"%1\" is now a folder" + waiting;
}

// As tail -F: the name is followed, not the file it once led to.
void TestLogFollower::followsTheNameLikeTailF()
{
    QFETCH(NameChange, change);
    QFETCH(QString, meanwhile);

    const QString log = path("followed.csv");
    const QString moved = path("followed.csv.1");
    const QByteArray header = QByteArray::fromStdString(logHeader());
    QVERIFY(writeFile(log, header + line(0, 1)));
    Follower f;
    QVERIFY(f.follower.open(QFile::encodeName(log)));
    f.follower.startFollowing();

    // Nothing is checked until the event loop runs: what happens in one go is seen as one.
    switch (change) {
    case NameChange::MovedAway:
        // A rename keeps the file itself, so a follower that has it open can go on reading it
        // under its new name.
        QCOMPARE(::rename(QFile::encodeName(log).constData(), QFile::encodeName(moved).constData()),
                 0);
        break;
    case NameChange::RenamedOver:
        QVERIFY(writeFile(moved, header + line(5, 7)));
        QCOMPARE(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(log).constData()),
                 0);
        break;
    case NameChange::Deleted:
        QVERIFY(QFile::remove(log));
        break;
    case NameChange::ReplacedByFolder:
        QVERIFY(QFile::remove(log));
        QVERIFY(QDir(folder_.path()).mkdir("followed.csv"));
        break;
    }
    if (!meanwhile.isEmpty()) {
        // The stream keeps all that was ever said, so a message repeated during the later waits
        // would spoil the comparison further down.
        QTRY_COMPARE(QString::fromStdString(f.diagnostics.str()), meanwhile.arg(log));
        // The old record stays, and a writer that goes on writing the moved file is still read.
        if (change == NameChange::MovedAway) {
            QVERIFY(appendToFile(moved, line(1, 2)));
            QTRY_COMPARE(f.store.size(), 2u);
        }
        QCOMPARE(ChangeStore::valueOf(f.store.stateAt(0)), 1);
        // The folder holds the name, so it must go before a file can be written there.
        if (change == NameChange::ReplacedByFolder)
            QVERIFY(QDir(folder_.path()).rmdir("followed.csv"));
    }
    if (change != NameChange::RenamedOver)
        QVERIFY(writeFile(log, header + line(5, 7)));

    // Read from its start, in place of the old record; said once.
    QTRY_COMPARE(QString::fromStdString(f.diagnostics.str()),
                 (meanwhile + "portlampen: the log \"%1\" is now another file; it is followed "
                              "from its start\n")
                     .arg(log));
    QTRY_COMPARE(f.store.size(), 1u);
    // The old record began with 1, so the 7 shows that the new file has taken its place and was
    // not added to it.
    QCOMPARE(ChangeStore::valueOf(f.store.stateAt(0)), 7);
    // And followed as it grows.
    QVERIFY(appendToFile(log, line(6, 8)));
    QTRY_COMPARE(f.store.size(), 2u);
    QCOMPARE(ChangeStore::valueOf(f.store.stateAt(1)), 8);
    // The next row starts from the same names. The second removal goes unchecked, because only the
    // rows that moved the log away still have that file.
    QVERIFY(QFile::remove(log));
    QFile::remove(moved);
}

// A file that is no log renamed over the followed one (the table, by a slip of the shell) is
// said, and the view keeps nothing of either.
void TestLogFollower::saysWhenTheNameLeadsToWhatIsNoLog()
{
    const QString log = path("followed.csv");
    const QString other = path("werte.dat");
    QVERIFY(writeFile(log, QByteArray::fromStdString(logHeader()) + line(0, 1)));
    Follower f;
    QVERIFY(f.follower.open(QFile::encodeName(log)));
    f.follower.startFollowing();
    QVERIFY(writeFile(other, "3\r\n4\r\n"));
    QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(log).constData()), 0);

    // Both messages name the file, and a single arg() fills every %1. The change of file is said
    // first, then that its contents are no log.
    QTRY_COMPARE(QString::fromStdString(f.diagnostics.str()),
                 QStringLiteral("portlampen: the log \"%1\" is now another file; it is followed "
                                "from its start\n"
                                "portlampen: the log \"%1\" is no longer a log of portlampen "
                                "--log; it is no longer followed\n")
                     .arg(log));
    QCOMPARE(f.store.size(), 0u);
}

// The name also decides what the test makes: "folder", "fifo" and "missing.csv" are handled
// specially, and any other name becomes a file with the given contents.
void TestLogFollower::refusesWhatIsNoLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing.csv" << QByteArray() << "No such file or directory";
    QTest::newRow("a folder") << "folder" << QByteArray() << "Is a directory";
    // Nobody writes to this FIFO, and a plain blocking open for reading would wait for a writer,
    // so the row also shows that open() returns.
    QTest::newRow("a FIFO") << "fifo" << QByteArray() << "not a regular file";
    QTest::newRow("empty") << "empty.csv" << QByteArray()
                           << "the file is empty, not a log of portlampen --log";
    QTest::newRow("the table file") << "werte.dat" << QByteArray("3\r\n4\r\n")
                                    << "not a log of portlampen --log (another first line)";
    QTest::newRow("another CSV") << "other.csv" << QByteArray("time,value\n1,2\n")
                                 << "not a log of portlampen --log (another first line)";
}

void TestLogFollower::refusesWhatIsNoLog()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    const QString file = QDir(folder_.path()).filePath(name);
    if (name == "folder")
        QVERIFY(QDir(folder_.path()).mkdir(name));
    else if (name == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (name != "missing.csv")
        QVERIFY(appendToFile(file, contents));
    Follower f;
    QVERIFY(!f.follower.open(QFile::encodeName(file)));
    // Both arguments go in with one call, so a percent sign and digit in the path would not be
    // taken for a place to fill.
    QCOMPARE(QString::fromStdString(f.diagnostics.str()),
             QStringLiteral("portlampen: cannot show the log \"%1\": %2\n").arg(file, reason));
    QVERIFY(f.store.empty());
}

// No window system is needed, but the application object is, since following depends on a running
// event loop.
QTEST_GUILESS_MAIN(TestLogFollower)
#include "tst_log_follower.moc"
