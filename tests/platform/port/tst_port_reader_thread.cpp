#include "platform/port/port_reader_thread.h"
#include "tests/support/blocking_port_reader.h"
#include "vocabulary/lpt1.h"

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <numeric>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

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

// The wall clock as the thread reads it for the record.
RecordTime wallNow()
{
    return nowToTheMillisecond();
}

// The samples taken so far, gathered over the looks at them.
struct SampleLog
{
    PortReaderThread &reader;
    std::vector<PortSample> samples;

    void take()
    {
        for (const PortSample &sample : reader.takeSamples().changes)
            samples.push_back(sample);
    }
    // The bytes noted, -1 for no reading.
    QList<int> bytes()
    {
        take();
        QList<int> result;
        for (const PortSample &sample : samples)
            result.append(sample.reading ? sample.reading.value() : -1);
        return result;
    }
    // The counts of the wake-ups by the interrupt, in order.
    QList<int> wakeUps()
    {
        take();
        QList<int> counts;
        for (const PortSample &sample : samples) {
            if (sample.ackInterrupts)
                counts.append(int(sample.ackInterrupts->count));
        }
        return counts;
    }
    const PortSample &lastWakeUp() const
    {
        return *std::find_if(samples.rbegin(), samples.rend(),
                             [](const PortSample &sample) { return sample.ackInterrupts; });
    }
};

int sum(const QList<int> &counts)
{
    return std::accumulate(counts.begin(), counts.end(), 0);
}

PortReaderThread::Noting
watchingTheInterrupt(std::optional<std::chrono::microseconds> samplePeriod = std::nullopt)
{
    return {.samplePeriod = samplePeriod, .ackInterrupts = true};
}

} // namespace

class TestPortReaderThread : public QObject
{
    Q_OBJECT

private slots:
    void readsOnAThreadOfItsOwn();
    void readsBesideAHungOneAreHungInTheKernelAtOnce();
    void aHungReadGivesNoReadingUntilItReturns();
    void leavesAHungReadBehindWhenItGoes();
    void processSignalsGoElsewhere();
    void samplingNotesEachChangeOnceWithItsTime();
    void aStallStopsSamplingUntilReadsReturn();
    void aReadWakesAThreadThatWaitsForItsNextSample();
    void theFirstChangeSinceALookIsToldAtOnce();
    void theReaderHearsWhenItReadsNext();
    void eachWakeUpByTheInterruptIsNotedWithItsCount();
    void interruptsDuringAStallComeWithTheWakeUpAfterIt();
    void aLookWhileAWakeUpIsReadIsNoLaterThanIt();
    void theLastInterruptsAreTakenAsThePortIsLetGo();
    void interruptsWhileNotWatchingAreNoneOfTheRecords();
    void wakesAsLateAsTheKernelAllowsLeast();
};

void TestPortReaderThread::readsOnAThreadOfItsOwn()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(120);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);

    QCOMPARE(reader.read(StatusPort), PortReading(120));
    QVERIFY(gate->readerThread != std::thread::id());
    QVERIFY(gate->readerThread != std::this_thread::get_id());
    QCOMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
}

// Reads asked while another still waits for its answer neither wait nor queue up behind it.
void TestPortReaderThread::readsBesideAHungOneAreHungInTheKernelAtOnce()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(7);
    gate->setShut(true);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    std::atomic<bool> firstAnswered = false;
    std::optional<PortReading> firstAnswer;
    std::jthread firstAsker([&] {
        firstAnswer = reader.read(StatusPort);
        firstAnswered = true;
    });
    const auto openAtTheEnd = qScopeGuard([&] { gate->setShut(false); });
    QTRY_VERIFY(gate->holdsARead());

    for (int i = 0; i < 20; ++i) {
        QCOMPARE(reader.read(StatusPort), PortReading(NoReading::HungInKernel));
        // One that waited would have waited as long as the first asker, or for ever.
        QVERIFY(!firstAnswered);
    }
    QCOMPARE(gate->readsBegun(), 1);

    // The asker still waiting gets its answer.
    gate->setShut(false);
    firstAsker.join();
    QVERIFY(firstAnswer);
    QCOMPARE(*firstAnswer, PortReading(7));
    QCOMPARE(gate->readsBegun(), 1);
}

void TestPortReaderThread::aHungReadGivesNoReadingUntilItReturns()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(7);
    gate->setShut(true);
    PortReaderThread reader(makeBlocking(gate), kGivesUpSoon);

    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::NoAnswerInTime));
    QTRY_VERIFY(gate->holdsARead());
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::HungInKernel));
    QCOMPARE(gate->readsBegun(), 1);
    // Counted from when the thread began the read, which may be after the asker began waiting.
    QTRY_VERIFY(reader.busyFor() >= kGivesUpSoon);

    // Its answer, of its time, is dropped: the first answer after it brings the value of now.
    gate->setValue(8);
    gate->setShut(false);
    QTRY_COMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
    QCOMPARE(gate->readsBegun(), 1);
    // A busy machine may keep the reader's thread past the limit: such reads give none as well.
    PortReading answer = NoReading::NoAnswerInTime;
    QTRY_VERIFY((answer = reader.read(StatusPort)));
    QCOMPARE(answer, PortReading(8));
}

void TestPortReaderThread::leavesAHungReadBehindWhenItGoes()
{
    auto gate = std::make_shared<PortGate>();
    gate->setShut(true);
    auto reader = std::make_unique<PortReaderThread>(makeBlocking(gate), kGivesUpSoon);
    QCOMPARE(reader->read(StatusPort), PortReading(NoReading::NoAnswerInTime));
    QTRY_VERIFY(gate->holdsARead());

    // Gone while the read still hangs: had it waited for the read, it would never have gone.
    reader.reset();
    QVERIFY(gate->holdsARead());

    // The thread left behind ends by itself once the read returns, taking its reader along.
    gate->setShut(false);
    QTRY_COMPARE(gate.use_count(), 1);
}

namespace {

// The thread that ran the handler of SIGUSR1 last.
std::atomic<pid_t> signalTakenBy = 0;

void noteTaker(int)
{
    signalTakenBy = ::gettid();
}

sigset_t onlySigusr1()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    return set;
}

} // namespace

// A signal for the process while the reader's thread hangs in a read, and no other thread can
// take it now: it waits for a thread that can, never for the one stuck in the kernel. The
// test's other threads block SIGUSR1 from the start (see main()), so that the reader's thread,
// made while the main thread lets it through, is the only one that could take it.
void TestPortReaderThread::processSignalsGoElsewhere()
{
    struct sigaction taking = {};
    taking.sa_handler = noteTaker;
    struct sigaction before = {};
    QCOMPARE(::sigaction(SIGUSR1, &taking, &before), 0);
    const auto restore = qScopeGuard([&before] { ::sigaction(SIGUSR1, &before, nullptr); });
    signalTakenBy = 0;

    const sigset_t usr1 = onlySigusr1();
    QCOMPARE(::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr), 0);
    auto gate = std::make_shared<PortGate>();
    gate->setShut(true);
    std::atomic<pid_t> readerThread = 0;
    PortReaderThread reader(
        [gate, &readerThread] {
            readerThread = ::gettid();
            return std::make_unique<BlockingPortReader>(gate);
        },
        kGivesUpSoon);
    QCOMPARE(::pthread_sigmask(SIG_BLOCK, &usr1, nullptr), 0);
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::NoAnswerInTime));
    QTRY_VERIFY(gate->holdsARead());

    QCOMPARE(::kill(::getpid(), SIGUSR1), 0);
    // Its read returns: the thread has come back from the kernel, where it would have taken the
    // signal had it been able to.
    gate->setShut(false);
    QTRY_COMPARE(reader.busyFor(), std::chrono::steady_clock::duration::zero());
    QCOMPARE(signalTakenBy.load(), 0);

    QCOMPARE(::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr), 0);
    QCOMPARE(signalTakenBy.load(), ::gettid());
}

void TestPortReaderThread::samplingNotesEachChangeOnceWithItsTime()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(1);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    SampleLog log{reader, {}};

    const RecordTime before = wallNow();
    reader.startSampling(1ms);
    QTRY_VERIFY(gate->readsBegun() >= 5);
    // The asker's reads count among the readings, and make no line of their own.
    QCOMPARE(reader.read(StatusPort), PortReading(1));
    const RecordTime changedAt = wallNow();
    gate->setValue(2);
    QTRY_COMPARE(log.bytes(), QList<int>({1, 2}));
    const int begun = gate->readsBegun();
    QTRY_VERIFY(gate->readsBegun() >= begun + 5);
    const RecordTime after = wallNow();
    QCOMPARE(log.bytes(), QList<int>({1, 2}));
    QVERIFY(log.samples[0].time >= before);
    QVERIFY(log.samples[1].time >= changedAt);
    QVERIFY(log.samples[1].time <= after);

    // Stopped, it notes nothing more, though the asker still reads; started again, its first
    // reading counts as a change.
    reader.stopSampling();
    gate->setValue(3);
    QCOMPARE(reader.read(StatusPort), PortReading(3));
    QCOMPARE(log.bytes(), QList<int>({1, 2}));
    gate->setValue(2);
    reader.startSampling(1ms);
    QTRY_COMPARE(log.bytes(), QList<int>({1, 2, 2}));
}

// A read that hangs holds the sampling up with it: nothing new is begun, the asker's tick is
// noted as no reading, and the held read's late answer, of no certain time, is dropped.
void TestPortReaderThread::aStallStopsSamplingUntilReadsReturn()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(1);
    PortReaderThread reader(makeBlocking(gate), kGivesUpSoon);
    SampleLog log{reader, {}};
    reader.startSampling(1ms);
    QTRY_COMPARE(log.bytes(), QList<int>({1}));

    gate->setShut(true);
    QTRY_VERIFY(gate->holdsARead());
    const int begun = gate->readsBegun();
    gate->setValue(2);
    QVERIFY(!reader.read(StatusPort));
    QVERIFY(!reader.read(StatusPort));
    QCOMPARE(gate->readsBegun(), begun);
    QCOMPARE(log.bytes(), QList<int>({1, -1}));

    const RecordTime reopened = wallNow();
    gate->setShut(false);
    QTRY_COMPARE(log.bytes(), QList<int>({1, -1, 2}));
    QVERIFY(log.samples[2].time >= reopened);
}

// Between samples the thread sleeps until the next is due; a read asked meanwhile must not wait
// for it.
void TestPortReaderThread::aReadWakesAThreadThatWaitsForItsNextSample()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(1);
    PortReaderThread reader(makeBlocking(gate), 10s);
    reader.startSampling(1h);
    QTRY_COMPARE(gate->readsBegun(), 1);

    gate->setValue(2);
    QCOMPARE(reader.read(StatusPort), PortReading(2));
    reader.stopSampling();
    gate->setValue(3);
    QCOMPARE(reader.read(StatusPort), PortReading(3));
}

// So that the asker may take a change as soon as it is noted, rather than at its next look:
// told on the reader's thread, once for all the changes until the asker looks.
void TestPortReaderThread::theFirstChangeSinceALookIsToldAtOnce()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(1);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    std::atomic<int> told = 0;
    std::atomic<bool> onTheReadersThread = true;
    reader.whenNoted([&] {
        ++told;
        const std::lock_guard lock(gate->mutex);
        onTheReadersThread = onTheReadersThread && gate->readerThread == std::this_thread::get_id();
    });
    reader.startSampling(1ms);
    QTRY_COMPARE(told.load(), 1);

    gate->setValue(2);
    const int begun = gate->readsBegun();
    QTRY_VERIFY(gate->readsBegun() >= begun + 3);
    QCOMPARE(told.load(), 1);
    QCOMPARE(reader.takeSamples().changes.size(), 2u);

    gate->setValue(3);
    QTRY_COMPARE(told.load(), 2);
    QVERIFY(onTheReadersThread);
    reader.stopSampling();
}

// So that a reader may keep what a read needs between samples, and only then.
void TestPortReaderThread::theReaderHearsWhenItReadsNext()
{
    auto gate = std::make_shared<PortGate>();
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    const auto told = [&gate] {
        const std::lock_guard lock(gate->mutex);
        return std::pair(gate->rests, gate->nextRead);
    };
    QCOMPARE(reader.read(StatusPort), PortReading(0));
    QTRY_VERIFY(told().first >= 1);
    QCOMPARE(told().second, std::nullopt);

    const auto started = std::chrono::steady_clock::now();
    reader.startSampling(1h);
    QTRY_COMPARE(gate->readsBegun(), 2);
    QTRY_VERIFY(told().second.has_value());
    QVERIFY(*told().second >= started + 1h);
    QVERIFY(*told().second <= std::chrono::steady_clock::now() + 1h);

    reader.stopSampling();
    QTRY_VERIFY(!told().second.has_value());
}

// However the kernel merged them, a wake-up's count is noted as it is, with the time of the
// wake-up and the status read after it, also where the status did not change.
void TestPortReaderThread::eachWakeUpByTheInterruptIsNotedWithItsCount()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(0x58);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    SampleLog log{reader, {}};
    reader.startNoting(watchingTheInterrupt());
    // Held, and its first reading noted as a change.
    QTRY_COMPARE(log.bytes(), QList<int>({0x58}));
    QVERIFY(gate->isHeld());

    const RecordTime before = nowToTheMicrosecond();
    gate->raise();
    QTRY_COMPARE(log.wakeUps(), QList<int>({1}));
    const RecordTime after = nowToTheMicrosecond();
    const PortSample &first = log.lastWakeUp();
    QVERIFY(first.ackInterrupts->time >= before);
    QVERIFY(first.ackInterrupts->time <= after);
    // The record's time of the wake-up is the one taken at it, to the microsecond.
    QCOMPARE(first.time, first.ackInterrupts->time);
    QCOMPARE(first.reading, PortReading(0x58));

    gate->setValue(0x18);
    gate->raise(3);
    QTRY_COMPARE(log.wakeUps(), QList<int>({1, 3}));
    QCOMPARE(log.lastWakeUp().reading, PortReading(0x18));
    // Nothing came meanwhile: no wake-up is noted without an interrupt.
    const int taken = gate->interruptsTaken();
    const int begun = gate->readsBegun();
    QCOMPARE(reader.read(StatusPort), PortReading(0x18));
    QTest::qWait(50);
    QCOMPARE(gate->interruptsTaken(), taken);
    QCOMPARE(gate->readsBegun(), begun + 1);
    QCOMPARE(log.bytes(), QList<int>({0x58, 0x58, 0x18}));
    reader.stopNoting();
}

// Watching the interrupt, the thread takes every time to the microsecond. A look while a
// wake-up's status is still being read is no later than that wake-up, which comes after it in
// the record: a later look would make the wake-up read as a clock set back.
void TestPortReaderThread::aLookWhileAWakeUpIsReadIsNoLaterThanIt()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(1);
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    SampleLog log{reader, {}};
    reader.startNoting(watchingTheInterrupt());
    QTRY_COMPARE(log.bytes(), QList<int>({1}));

    gate->setShut(true);
    gate->raise();
    QTRY_VERIFY(gate->holdsARead());
    QTest::qWait(20);
    const PortSamples look = reader.takeSamples();
    QVERIFY(look.changes.empty());
    gate->setShut(false);
    QTRY_COMPARE(log.wakeUps(), QList<int>({1}));
    QVERIFY(look.until <= log.lastWakeUp().time);
    QCOMPARE(log.lastWakeUp().time, log.lastWakeUp().ackInterrupts->time);
    // Once it is noted, a look is at its own time again.
    const RecordTime now = nowToTheMicrosecond();
    QVERIFY(reader.takeSamples().until >= now);
    reader.stopNoting();
}

// A read that the kernel holds up holds the thread with it: the interrupts that come meanwhile
// are counted by the kernel and taken at the wake-up after it, as one count.
void TestPortReaderThread::interruptsDuringAStallComeWithTheWakeUpAfterIt()
{
    auto gate = std::make_shared<PortGate>();
    gate->setValue(1);
    PortReaderThread reader(makeBlocking(gate), kGivesUpSoon);
    SampleLog log{reader, {}};
    reader.startNoting(watchingTheInterrupt(1ms));
    QTRY_COMPARE(log.bytes(), QList<int>({1}));

    gate->setShut(true);
    QTRY_VERIFY(gate->holdsARead());
    gate->raise(2);
    QVERIFY(!reader.read(StatusPort));
    gate->raise(3);
    QTest::qWait(30);
    QCOMPARE(log.wakeUps(), QList<int>{});

    const RecordTime reopened = nowToTheMicrosecond();
    gate->setShut(false);
    QTRY_COMPARE(log.wakeUps(), QList<int>({5}));
    QVERIFY(log.lastWakeUp().ackInterrupts->time >= reopened);
    QCOMPARE(log.lastWakeUp().reading, PortReading(1));
    reader.stopNoting();
}

// Let go of, the port gets no more interrupts of this program's: those since the last wake-up
// are taken first, however soon after them it is let go.
void TestPortReaderThread::theLastInterruptsAreTakenAsThePortIsLetGo()
{
    for (int round = 0; round < 20; ++round) {
        auto gate = std::make_shared<PortGate>();
        PortReaderThread reader(makeBlocking(gate), kNeverReached);
        SampleLog log{reader, {}};
        reader.startNoting(watchingTheInterrupt());
        QTRY_VERIFY(gate->isHeld());

        gate->raise(round + 1);
        reader.stopNoting();
        QVERIFY(!gate->isHeld());
        QCOMPARE(sum(log.wakeUps()), round + 1);
    }
}

// As "lesen" is unticked: the port is not held, so whatever the descriptor shows is not waited
// for, and held again the port's count starts afresh.
void TestPortReaderThread::interruptsWhileNotWatchingAreNoneOfTheRecords()
{
    auto gate = std::make_shared<PortGate>();
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    SampleLog log{reader, {}};
    reader.startNoting(watchingTheInterrupt());
    QTRY_VERIFY(gate->isHeld());
    gate->raise();
    QTRY_COMPARE(log.wakeUps(), QList<int>({1}));
    reader.stopNoting();

    const int taken = gate->interruptsTaken();
    gate->raise(4);
    QCOMPARE(reader.read(StatusPort), PortReading(0));
    QTest::qWait(50);
    QCOMPARE(gate->interruptsTaken(), taken);
    QCOMPARE(log.wakeUps(), QList<int>({1}));

    reader.startNoting(watchingTheInterrupt());
    QTRY_VERIFY(gate->isHeld());
    gate->raise(2);
    QTRY_COMPARE(log.wakeUps(), QList<int>({1, 2}));
    reader.stopNoting();
    QCOMPARE(log.wakeUps(), QList<int>({1, 2}));
}

// At --sample 1 the kernel's default slack of 50 µs is a twentieth of the period.
void TestPortReaderThread::wakesAsLateAsTheKernelAllowsLeast()
{
    auto gate = std::make_shared<PortGate>();
    PortReaderThread reader(makeBlocking(gate), kNeverReached);
    QCOMPARE(reader.read(StatusPort), PortReading(0));
    const std::lock_guard lock(gate->mutex);
    QCOMPARE(gate->readerTimerSlack, 1L);
}

int main(int argc, char *argv[])
{
    // Before QtTest's own threads, which inherit it.
    const sigset_t usr1 = onlySigusr1();
    ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    TestPortReaderThread test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_port_reader_thread.moc"
