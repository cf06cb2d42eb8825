#include "blocking_port_reader.h"
#include "port_reader_thread.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>

#include <pthread.h>

using namespace std::chrono_literals;

namespace {

// An answer limit that a read which is answered never reaches, however busy the machine: the
// test waits on the read itself.
constexpr auto kNeverReached = 1min;
// A limit for reads that hang, which only the asker's giving up ends.
constexpr auto kGivesUpSoon = 20ms;

PortReaderThread::MakeReader makeBlocking(std::shared_ptr<PortGate> gate)
{
    return [gate] { return std::make_unique<BlockingPortReader>(gate); };
}

} // namespace

class TestPortReaderThread : public QObject
{
    Q_OBJECT

private slots:
    void readsOnAThreadOfItsOwn();
    void readsBesideAHungOneGive255AtOnce();
    void aHungReadGives255UntilItReturns();
    void leavesAHungReadBehindWhenItGoes();
    void processSignalsGoElsewhere();
};

void TestPortReaderThread::readsOnAThreadOfItsOwn()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(120);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);

    QCOMPARE(reader.readPortByte(889), 120);
    QVERIFY(gate->readerThread != std::thread::id());
    QVERIFY(gate->readerThread != std::this_thread::get_id());
    QCOMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
}

// Reads asked while another still waits for its answer neither wait nor queue up behind it.
void TestPortReaderThread::readsBesideAHungOneGive255AtOnce()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(7);
    gate->setShut(true);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    std::atomic<bool> firstAnswered = false;
    int firstAnswer = -1;
    std::jthread firstAsker([&] {
        firstAnswer = reader.readPortByte(889);
        firstAnswered = true;
    });
    const auto openAtTheEnd = qScopeGuard([&] { gate->setShut(false); });
    QTRY_VERIFY(gate->holdsARead());

    for (int i = 0; i < 20; ++i) {
        QCOMPARE(reader.readPortByte(889), 255);
        // One that waited would have waited as long as the first asker, or for ever.
        QVERIFY(!firstAnswered);
    }
    QCOMPARE(gate->readsBegun(), 1);

    // The asker still waiting gets its answer.
    gate->setShut(false);
    firstAsker.join();
    QCOMPARE(firstAnswer, 7);
    QCOMPARE(gate->readsBegun(), 1);
}

void TestPortReaderThread::aHungReadGives255UntilItReturns()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(7);
    gate->setShut(true);
    PortReaderThread reader(makeBlocking(gate), kGivesUpSoon);

    QCOMPARE(reader.readPortByte(889), 255);
    QTRY_VERIFY(gate->holdsARead());
    QCOMPARE(reader.readPortByte(889), 255);
    QCOMPARE(gate->readsBegun(), 1);
    QVERIFY(reader.busyFor() >= kGivesUpSoon);

    // Its answer, of its time, is dropped: the first answer after it brings the value of now.
    gate->setShut(false);
    QTRY_COMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
    QCOMPARE(gate->readsBegun(), 1);
    gate->setValue(8);
    // A busy machine may keep the reader's thread past the limit: such reads give 255 as well.
    int answer = 255;
    QTRY_VERIFY((answer = reader.readPortByte(889)) != 255);
    QCOMPARE(answer, 8);
}

void TestPortReaderThread::leavesAHungReadBehindWhenItGoes()
{
    auto gate = std::make_shared<PortGate>();
    gate->setShut(true);
    auto reader = std::make_unique<PortReaderThread>(makeBlocking(gate), kGivesUpSoon);
    QCOMPARE(reader->readPortByte(889), 255);
    QTRY_VERIFY(gate->holdsARead());

    // Gone while the read still hangs: had it waited for the read, it would never have gone.
    reader.reset();
    QVERIFY(gate->holdsARead());

    // The thread left behind ends by itself once the read returns, taking its reader along.
    gate->setShut(false);
    QTRY_COMPARE(gate.use_count(), 1);
}

void TestPortReaderThread::processSignalsGoElsewhere()
{
    auto gate = std::make_shared<PortGate>();
    bool termBlocked = false;
    PortReaderThread reader(
        [gate, &termBlocked] {
            sigset_t mask;
            ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
            termBlocked = sigismember(&mask, SIGTERM) && sigismember(&mask, SIGINT) &&
                          sigismember(&mask, SIGHUP);
            return std::make_unique<BlockingPortReader>(gate);
        },
        kNeverReached);
    reader.readPortByte(889); // the reader is made before the first read is served
    QVERIFY(termBlocked);
}

QTEST_APPLESS_MAIN(TestPortReaderThread)
#include "tst_port_reader_thread.moc"
