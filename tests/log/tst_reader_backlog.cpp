// The log's lines on their way to a reader behind a pipe: a reader that pauses gets every line
// once it reads again, one that pauses too long gets every line but an exact count of dropped
// ones, and one that has gone ends the writing.
#include "log/reader_backlog.h"

#include <QtTest>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A line as long as the longest the log writes, numbered in its lamps' place.
std::string numberedLine(int n)
{
    const std::string number = std::to_string(n);
    return "2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1," + std::string(6 - number.size(), '0') +
           number + '\n';
}

// A pipe whose write end never blocks, as the log's descriptor, and what its reader got.
struct Pipe
{
    int readEnd = -1;
    int writeEnd = -1;
    QByteArray got;

    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            readEnd = ends[0];
            writeEnd = ends[1];
            ::fcntl(writeEnd, F_SETFL, O_NONBLOCK);
            ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
        }
    }
    ~Pipe()
    {
        closeReader();
        ::close(writeEnd);
    }

    void closeReader()
    {
        if (readEnd >= 0)
            ::close(readEnd);
        readEnd = -1;
    }

    // Reads what there is, giving the writer's notifier its turns, until nothing more comes
    // for a while.
    void readAll()
    {
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 200) {
            QCoreApplication::processEvents();
            char buffer[65536];
            const ssize_t read = ::read(readEnd, buffer, sizeof buffer);
            if (read > 0) {
                got.append(buffer, read);
                quiet.restart();
            }
        }
    }

    // The numbers of the lines got, in order.
    QList<int> numbers() const
    {
        QList<int> numbers;
        for (const QByteArray &line : got.split('\n')) {
            if (!line.isEmpty())
                numbers.append(line.mid(44).toInt());
        }
        return numbers;
    }
};

// What the backlog told.
struct Told
{
    int droppings = 0;
    QList<std::int64_t> takenAgain;
    QList<int> failures;

    ReaderBacklog::Events events()
    {
        return {.dropping = [this] { ++droppings; },
                .takenAgain = [this](std::int64_t dropped) { takenAgain.append(dropped); },
                .failed = [this](int error) { failures.append(error); }};
    }
};

QList<int> count(int from, int to)
{
    QList<int> numbers;
    for (int n = from; n < to; ++n)
        numbers.append(n);
    return numbers;
}

} // namespace

class TestReaderBacklog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }
    void pausedReaderGetsEveryLine_data();
    void pausedReaderGetsEveryLine();
    void readerGoneEndsTheWriting();
    void drainGivesTheLinesLeftOver();
};

void TestReaderBacklog::pausedReaderGetsEveryLine_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("dropped");

    const int line = int(numberedLine(0).size());
    // The pipe takes 64 KiB, the backlog 4 MiB: far more than the pipe, then all it takes.
    QTest::newRow("a few seconds of --sample 1") << 6000 << 0;
    QTest::newRow("up to the bound") << int(ReaderBacklog::Bound / line) << 0;
    QTest::newRow("beyond the bound") << int(ReaderBacklog::Bound / line) + 70'000 << -1;
}

// A pipe that nobody reads for a while, as behind sh -c 'sleep 6; cat': nothing waits for it,
// and once it reads, it gets every line in order, or all but a counted run of them.
void TestReaderBacklog::pausedReaderGetsEveryLine()
{
    QFETCH(int, lines);
    QFETCH(int, dropped);

    Pipe pipe;
    Told told;
    ReaderBacklog backlog(pipe.writeEnd, ::write, told.events());
    QElapsedTimer took;
    took.start();
    for (int n = 0; n < lines; ++n)
        backlog.add(numberedLine(n));
    QVERIFY2(took.elapsed() < 5000, "writing waited for the reader");

    pipe.readAll();
    QVERIFY(told.failures.isEmpty());
    if (dropped == 0) {
        QCOMPARE(told.droppings, 0);
        QCOMPARE(pipe.numbers(), count(0, lines));
        return;
    }
    // The lines that came once the backlog was full went; those before arrived whole.
    QCOMPARE(told.droppings, 1);
    QCOMPARE(told.takenAgain.size(), 1);
    const int arrived = lines - int(told.takenAgain.first());
    QCOMPARE(pipe.numbers(), count(0, arrived));
    QVERIFY(pipe.got.size() > qsizetype(ReaderBacklog::Bound));

    // Room again: lines go on, after the gap.
    backlog.add(numberedLine(lines));
    pipe.readAll();
    QCOMPARE(pipe.numbers().last(), lines);
    QCOMPARE(pipe.numbers().size(), arrived + 1);
    QCOMPARE(told.takenAgain.size(), 1);
}

void TestReaderBacklog::readerGoneEndsTheWriting()
{
    Pipe pipe;
    Told told;
    ReaderBacklog backlog(pipe.writeEnd, ::write, told.events());
    backlog.add(numberedLine(0));
    pipe.readAll();
    QCOMPARE(pipe.numbers(), QList<int>{0});

    pipe.closeReader();
    for (int n = 1; n < 4; ++n)
        backlog.add(numberedLine(n));
    QCOMPARE(told.failures, QList<int>{EPIPE});
    QCOMPARE(backlog.drain(std::chrono::milliseconds(0)), 0);
}

// At the end, a reader that reads gets all; one that has stopped leaves a count of what it
// never got.
void TestReaderBacklog::drainGivesTheLinesLeftOver()
{
    Pipe pipe;
    Told told;
    ReaderBacklog backlog(pipe.writeEnd, ::write, told.events());
    const int lines = 5000;
    for (int n = 0; n < lines; ++n)
        backlog.add(numberedLine(n));
    const std::int64_t lost = backlog.drain(std::chrono::milliseconds(50));
    QVERIFY(lost > 0);
    pipe.readAll();
    QCOMPARE(pipe.numbers().size() + lost, lines);
    QCOMPARE(pipe.numbers(), count(0, pipe.numbers().size()));

    // A reader that reads while the end waits for it gets every line.
    for (int n = 0; n < lines; ++n)
        backlog.add(numberedLine(n));
    std::thread reader([&pipe, bytes = lines * numberedLine(0).size()] {
        char buffer[65536];
        for (std::size_t got = 0; got < bytes;) {
            pollfd readable = {pipe.readEnd, POLLIN, 0};
            if (::poll(&readable, 1, 5000) <= 0)
                return;
            if (const ssize_t read = ::read(pipe.readEnd, buffer, sizeof buffer); read > 0)
                got += std::size_t(read);
        }
    });
    const std::int64_t lostWhileRead = backlog.drain(std::chrono::milliseconds(2000));
    reader.join();
    QCOMPARE(lostWhileRead, 0);
}

QTEST_GUILESS_MAIN(TestReaderBacklog)
#include "tst_reader_backlog.moc"
