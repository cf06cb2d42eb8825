/*
 * Feeds log bytes to a StreamFollower through a pipe and checks where they show up: as changes in
 * the ChangeStore, as text in the diagnostics and as signals. The tests of a live stream build a
 * Following, whose follower is already started, send bytes and let QTRY_COMPARE run the event loop
 * until the result is there. Closing the writing end is what ends a stream. The test for an export
 * does without start() and signals and takes the whole stream in one call of readToEnd().
 */
#include "log/log_line.h"
#include "log/stream_follower.h"
#include "record/change_store.h"
#include "tests/support/pipe.h"
#include "tests/support/record_times.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

#include <sstream>

namespace {

// The offset is fixed, so the moment does not depend on the zone of the machine; it is the
// 08:15:00.000+01:00 that the microsecond test writes out by hand.
const QDateTime Begin(QDate(2026, 12, 14), QTime(8, 15), Qt::OffsetFromUTC, 3600);

// The time counts in tenths of a second after Begin: line(10, 2) is the value 2 at 1,000 ms. The
// line ends in its LF, which tests take off with chopped(1).
QByteArray line(int tenths, int value)
{
    return QByteArray::fromStdString(logLine(Begin.addMSecs(tenths * 100), value, LampSet(1)));
}

// The order of the members matters: the follower is built from the pipe, the store and the
// diagnostics, so they stand before it and outlive it, and the spies need the follower.
struct Following
{
    Pipe pipe;
    ChangeStore store;
    std::ostringstream diagnostics;
    StreamFollower follower{store, pipe.read, diagnostics};
    QSignalSpy started{&follower, &StreamFollower::started};
    QSignalSpy refused{&follower, &StreamFollower::refused};
    QSignalSpy grown{&follower, &StreamFollower::grown};
    QSignalSpy ended{&follower, &StreamFollower::ended};

    // Started in the body, when all spies are connected, so that no signal is missed.
    Following() { follower.start(); }
};

} // namespace

class TestStreamFollower : public QObject
{
    Q_OBJECT

private slots:
    void readsLineByLineUntilTheStreamEnds();
    void refusesAStreamThatIsNoLog_data();
    void refusesAStreamThatIsNoLog();
    void readsAWholeStreamForAnExport();
    void aHeaderAloneIsALogThatEnded();
    void aStreamOfMicrosecondsKeepsThem();
};

// As "ssh bench tail -F …" brings them: the header, then a line now and then, while the event
// loop goes on; the end keeps what came, and a last line without its LF counts when it reads.
void TestStreamFollower::readsLineByLineUntilTheStreamEnds()
{
    Following following;
    QVERIFY(following.pipe.send(QByteArray::fromStdString(logHeader())));
    // The header alone must start the log, before there is any reading.
    QTRY_COMPARE(following.started.size(), 1);
    QVERIFY(following.store.empty());

    for (int tenths = 0; tenths < 5; ++tenths) {
        // The loop counts whole seconds here: 3 gives line(30, 3), the value 3 at 3,000 ms.
        QVERIFY(following.pipe.send(line(tenths * 10, tenths)));
        // A pause: nothing waits for the next line.
        QTRY_COMPARE(following.store.size(), std::size_t(tenths + 1));
        QCOMPARE(following.store.time(std::size_t(tenths)),
                 atMsecs(Begin.toMSecsSinceEpoch() + tenths * 1000));
    }
    QVERIFY(following.pipe.send("kaputt\n"));
    QTRY_COMPARE(following.diagnostics.str(),
                 "portlampen: skipped 1 unreadable line of the log on standard input, the first at "
                 "line 7\n");
    // Without its LF the line may still be growing, so it must not count yet.
    QVERIFY(following.pipe.send(line(60, 99).chopped(1)));
    // That nothing happens cannot be waited for: the event loop gets 50 ms in which a wrong change
    // or signal would show.
    QTest::qWait(50);
    QCOMPARE(following.store.size(), std::size_t(5));
    QCOMPARE(following.ended.size(), 0);

    // The end of the stream completes the line held back: the sixth change, at index 5, with the
    // value 99.
    following.pipe.closeWriting();
    QTRY_COMPARE(following.ended.size(), 1);
    QCOMPARE(following.store.size(), std::size_t(6));
    QCOMPARE(ChangeStore::valueOf(following.store.stateAt(5)), 99);
    QCOMPARE(following.started.size(), 1);
    QCOMPARE(following.refused.size(), 0);
    // Each of the five lines was waited for before the next was sent, so their signals cannot have
    // been merged into fewer.
    QVERIFY(following.grown.size() >= 5);
    QVERIFY(following.follower.lastLineIsOld());
}

void TestStreamFollower::refusesAStreamThatIsNoLog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");

    const QString foreign = QStringLiteral("portlampen: cannot show the log on standard input: not "
                                           "a log of portlampen --log (another first line)\n");
    QTest::newRow("another first line") << QByteArray("time,temperature\n1,2\n") << foreign;
    // With no LF, the end of the stream has to settle that this is the whole first line.
    QTest::newRow("a header cut short") << QByteArray("time,val") << foreign;
    QTest::newRow("nothing") << QByteArray()
                             << QStringLiteral("portlampen: cannot show the log on "
                                               "standard input: it is empty, not a "
                                               "log of portlampen --log\n");
}

// As a file that is no log is refused: one line, and no window is started.
void TestStreamFollower::refusesAStreamThatIsNoLog()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);

    Following following;
    // In the row "nothing" this sends no bytes and must still succeed.
    QVERIFY(following.pipe.send(bytes));
    following.pipe.closeWriting();
    QTRY_COMPARE(following.refused.size(), 1);
    QCOMPARE(QString::fromStdString(following.diagnostics.str()), said);
    // Time for a late start, an end or a second refusal to show.
    QTest::qWait(50);
    QCOMPARE(following.started.size(), 0);
    QCOMPARE(following.ended.size(), 0);
    QCOMPARE(following.refused.size(), 1);
}

void TestStreamFollower::readsAWholeStreamForAnExport()
{
    Pipe pipe;
    ChangeStore store;
    std::ostringstream diagnostics;
    StreamFollower follower(store, pipe.read, diagnostics);
    QVERIFY(pipe.send(QByteArray::fromStdString(logHeader()) + line(0, 1) + line(10, 2) +
                      line(20, 3).chopped(1)));
    // Closed before the reading begins, since readToEnd() goes on to the end of the stream.
    pipe.closeWriting();
    QVERIFY(follower.readToEnd());
    QCOMPARE(store.size(), std::size_t(3));
    // The last line is at 2,000 ms, and its reading holds for a tick of 100 ms more.
    QCOMPARE(follower.end(), atMsecs(Begin.toMSecsSinceEpoch() + 2000 + 100));
    QCOMPARE(diagnostics.str(), "");
}

// As a file that holds only its header, without its line end: a log, empty, that has ended.
void TestStreamFollower::aHeaderAloneIsALogThatEnded()
{
    Following following;
    QVERIFY(following.pipe.send(QByteArray::fromStdString(logHeader()).chopped(1)));
    following.pipe.closeWriting();
    QTRY_COMPARE(following.ended.size(), 1);
    QCOMPARE(following.started.size(), 1);
    QCOMPARE(following.refused.size(), 0);
    QVERIFY(following.store.empty());
    QCOMPARE(following.diagnostics.str(), "");
}

// A log of --ack-interrupt through a pipe, a line of milliseconds among those of microseconds:
// each read in its own form, the record one of microseconds with its wake-ups.
void TestStreamFollower::aStreamOfMicrosecondsKeepsThem()
{
    Following following;
    QVERIFY(following.pipe.send(QByteArray::fromStdString(logHeader(LogColumns::AckInterrupts))));
    // Waited for on its own, so that the store is seen without microseconds before the first line
    // that has them arrives.
    QVERIFY(following.pipe.send("2026-12-14T08:15:00.000+01:00,0,0,1,0,0,0,,0\n"));
    QTRY_COMPARE(following.store.size(), std::size_t(1));
    QVERIFY(!following.store.keepsMicroseconds());
    QVERIFY(following.pipe.send("2026-12-14T08:15:00.000250+01:00,64,1,1,0,0,0,1,2\n"
                                "2026-12-14T08:15:00.001999+01:00,0,0,1,0,0,0,,1\n"));
    QTRY_COMPARE(following.store.size(), std::size_t(3));
    QVERIFY(following.store.keepsMicroseconds());
    const RecordTime begin = atMsecs(Begin.toMSecsSinceEpoch());
    QCOMPARE(following.store.time(1), begin + std::chrono::microseconds(250));
    QCOMPARE(following.store.time(2), begin + std::chrono::microseconds(1999));
    // The last field of a line is its count. The first line has 0 there and leaves no mark; the
    // other two give 2 and 1 at their own times.
    QCOMPARE(following.store.ackMarks(),
             (std::vector<ChangeStore::AckMark>{{begin + std::chrono::microseconds(250), 2},
                                                {begin + std::chrono::microseconds(1999), 1}}));
    QCOMPARE(following.diagnostics.str(), "");
}

QTEST_MAIN(TestStreamFollower)
#include "tst_stream_follower.moc"
