#include "platform/port/wait_limit.h"

#include <QTest>

#include <ctime>

#include <cerrno>
#include <chrono>

#include <unistd.h>

using namespace std::chrono_literals;

// A read from an empty pipe waits for ever, as PPCLAIM does for a port that is never released.
class TestWaitLimit : public QObject
{
    Q_OBJECT

private slots:
    void endsAWaitingCall_data();
    void endsAWaitingCall();
    void aLimitStartedAgainSoonRunsOn();
};

void TestWaitLimit::endsAWaitingCall_data()
{
    QTest::addColumn<int>("busyMicroseconds");
    QTest::addColumn<int>("limitsBefore");

    QTest::newRow("waits at once") << 0 << 0;
    // The first signal comes while the thread is still busy: the next ends the wait.
    QTest::newRow("waits after the limit") << 3000 << 0;
    // One limit serves every read of a thread: its stops before leave it ready.
    QTest::newRow("after other limits") << 0 << 3;
}

void TestWaitLimit::endsAWaitingCall()
{
    QFETCH(int, busyMicroseconds);
    QFETCH(int, limitsBefore);
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    char byte = 0;
    ssize_t result = 0;
    int error = 0;
    WaitLimit limit(1ms);
    for (int n = 0; n < limitsBefore; ++n) {
        QVERIFY(limit.start());
        limit.stop();
    }
    QVERIFY(limit.start());
    const auto busyUntil =
        std::chrono::steady_clock::now() + std::chrono::microseconds(busyMicroseconds);
    while (std::chrono::steady_clock::now() < busyUntil) {
    }
    result = ::read(pipeEnds[0], &byte, 1);
    error = errno;
    limit.stop();
    QCOMPARE(result, ssize_t(-1));
    QCOMPARE(error, EINTR);

    // Once the limit is stopped, calls are left alone: a wait of a few limits is not cut short.
    const timespec fewLimits{.tv_sec = 0, .tv_nsec = 5'000'000};
    QCOMPARE(::nanosleep(&fewLimits, nullptr), 0);
    QCOMPARE(::write(pipeEnds[1], "x", 1), ssize_t(1));
    QCOMPARE(::read(pipeEnds[0], &byte, 1), ssize_t(1));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// Samples close together start the limit at every read; it must not move its end on each time.
void TestWaitLimit::aLimitStartedAgainSoonRunsOn()
{
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    char byte = 0;
    // Long enough that a busy machine delays the signal by much less.
    constexpr std::chrono::milliseconds limit = 1s;
    WaitLimit waitLimit(limit);
    QVERIFY(waitLimit.start());
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - started < limit / 4) {
    }
    QVERIFY(waitLimit.start());
    const auto startedAgain = std::chrono::steady_clock::now();
    QCOMPARE(::read(pipeEnds[0], &byte, 1), ssize_t(-1));
    QCOMPARE(errno, EINTR);
    waitLimit.stop();
    // Ended by the first start's limit, a quarter of it sooner than by the second's.
    QVERIFY(std::chrono::steady_clock::now() - startedAgain < limit * 7 / 8);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

QTEST_APPLESS_MAIN(TestWaitLimit)

#include "tst_wait_limit.moc"
