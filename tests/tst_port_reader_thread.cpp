#include "blocking_port_reader.h"
#include "port_reader_thread.h"

#include <QTest>

#include <chrono>
#include <csignal>

#include <pthread.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kAnswerLimit = 20ms;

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
    void aHungReadGives255AtOnceUntilItReturns();
    void leavesAHungReadBehindWhenItGoes();
    void processSignalsGoElsewhere();
};

void TestPortReaderThread::readsOnAThreadOfItsOwn()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(120);
    PortReaderThread reader(makeBlocking(gate), kAnswerLimit);

    QCOMPARE(reader.readPortByte(889), 120);
    QVERIFY(gate->readerThread != std::thread::id());
    QVERIFY(gate->readerThread != std::this_thread::get_id());
    QCOMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
}

void TestPortReaderThread::aHungReadGives255AtOnceUntilItReturns()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(7);
    gate->setShut(true);
    PortReaderThread reader(makeBlocking(gate), kAnswerLimit);

    QCOMPARE(reader.readPortByte(889), 255);
    // Later reads neither wait nor queue up behind the hung one.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(reader.readPortByte(889), 255);
    QVERIFY(std::chrono::steady_clock::now() - start < kAnswerLimit);
    QCOMPARE(gate->readsBegun(), 1);
    QVERIFY(reader.busyFor() >= kAnswerLimit);

    // Its answer, of its time, is dropped: the next read brings the value of now.
    gate->setShut(false);
    QTRY_COMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
    gate->setValue(8);
    QCOMPARE(reader.readPortByte(889), 8);
    QCOMPARE(gate->readsBegun(), 2);
}

void TestPortReaderThread::leavesAHungReadBehindWhenItGoes()
{
    auto gate = std::make_shared<PortGate>();
    gate->setShut(true);
    auto reader = std::make_unique<PortReaderThread>(makeBlocking(gate), kAnswerLimit);
    QCOMPARE(reader->readPortByte(889), 255);
    QVERIFY(gate->holdsARead());

    const auto start = std::chrono::steady_clock::now();
    reader.reset();
    QVERIFY(std::chrono::steady_clock::now() - start < 1s);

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
        kAnswerLimit);
    reader.readPortByte(889); // the reader is made before the first read is served
    QVERIFY(termBlocked);
}

QTEST_APPLESS_MAIN(TestPortReaderThread)
#include "tst_port_reader_thread.moc"
