#include "platform/port/wait_limit.h"

#include <QTest>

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
};

void TestWaitLimit::endsAWaitingCall_data()
{
    QTest::addColumn<int>("busyMicroseconds");

    QTest::newRow("waits at once") << 0;
    // The first signal comes while the thread is still busy: the next ends the wait.
    QTest::newRow("waits after the limit") << 3000;
}

void TestWaitLimit::endsAWaitingCall()
{
    QFETCH(int, busyMicroseconds);
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    char byte = 0;
    ssize_t result = 0;
    int error = 0;
    {
        const WaitLimit limit(1ms);
        QVERIFY(limit.armed());
        const auto busyUntil =
            std::chrono::steady_clock::now() + std::chrono::microseconds(busyMicroseconds);
        while (std::chrono::steady_clock::now() < busyUntil) {
        }
        result = ::read(pipeEnds[0], &byte, 1);
        error = errno;
    }
    QCOMPARE(result, ssize_t(-1));
    QCOMPARE(error, EINTR);

    // Once the limit is gone, calls are left alone.
    QCOMPARE(::write(pipeEnds[1], "x", 1), ssize_t(1));
    QCOMPARE(::read(pipeEnds[0], &byte, 1), ssize_t(1));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

QTEST_APPLESS_MAIN(TestWaitLimit)

#include "tst_wait_limit.moc"
