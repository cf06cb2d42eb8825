// Values read from a pipe as they arrive, as the window's thread reads standard input.
#include "replay/replay_port_readers.h"
#include "replay/stdin_values.h"
#include "tests/support/port_reading_text.h"
#include "vocabulary/lpt1.h"

#include <QSignalSpy>
#include <QtTest>

#include <sstream>
#include <thread>
#include <unistd.h>

class TestStdinValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesTakeEffectAsTheyArrive();
    void badLinesAreNamedAndIgnored();
    void manyBadLinesSayLittle_data();
    void manyBadLinesSayLittle();
    void endOfInputKeepsTheLastValue();
};

namespace {

struct Pipe
{
    int ends[2] = {-1, -1};
    Pipe() { QVERIFY(::pipe(ends) == 0); }
    ~Pipe()
    {
        closeWriter();
        ::close(ends[0]);
    }
    void write(const QByteArray &bytes)
    {
        QCOMPARE(::write(ends[1], bytes.constData(), std::size_t(bytes.size())),
                 ssize_t(bytes.size()));
    }
    void closeWriter()
    {
        if (ends[1] >= 0)
            ::close(ends[1]);
        ends[1] = -1;
    }
};

} // namespace

void TestStdinValues::valuesTakeEffectAsTheyArrive()
{
    Pipe pipe;
    std::ostringstream diagnostics;
    StdinValues values(pipe.ends[0], diagnostics);
    StreamPortReader port;
    connect(&values, &StdinValues::valueArrived, this,
            [&port](std::uint8_t value) { port.setValue(value); });

    QCOMPARE(port.read(StatusPort), PortReading(NoReading::NotRecorded));
    pipe.write("120\n");
    QTRY_COMPARE(port.read(StatusPort), PortReading(120));
    // Half a line changes nothing until its end comes.
    pipe.write("1");
    QTest::qWait(50);
    QCOMPARE(port.read(StatusPort), PortReading(120));
    pipe.write("3\n");
    QTRY_COMPARE(port.read(StatusPort), PortReading(13));
    QCOMPARE(port.read(DataPort), PortReading(NoReading::NoPort));
    QCOMPARE(diagnostics.str(), std::string());
}

void TestStdinValues::badLinesAreNamedAndIgnored()
{
    Pipe pipe;
    std::ostringstream diagnostics;
    StdinValues values(pipe.ends[0], diagnostics);
    QSignalSpy arrived(&values, &StdinValues::valueArrived);

    pipe.write("7\n300\nsieben\n0x10\n");
    QTRY_COMPARE(arrived.size(), 2);
    QCOMPARE(arrived.at(0).at(0).value<std::uint8_t>(), 7);
    QCOMPARE(arrived.at(1).at(0).value<std::uint8_t>(), 16);
    QCOMPARE(diagnostics.str(),
             std::string("portlampen: standard input, line 2: not a value from 0 to 255 "
                         "(decimal or 0x-hex); ignored\n"
                         "portlampen: standard input, line 3: not a value from 0 to 255 "
                         "(decimal or 0x-hex); ignored\n"));
}

void TestStdinValues::manyBadLinesSayLittle_data()
{
    QTest::addColumn<int>("badLines");
    QTest::addColumn<int>("saidLines");
    QTest::addColumn<QString>("lastSaid");

    const QString named = QStringLiteral("portlampen: standard input, line %1: not a value from 0 "
                                         "to 255 (decimal or 0x-hex); ignored");
    const QString counted =
        QStringLiteral("portlampen: standard input: %1 were not a value from 0 to 255; ignored");
    QTest::newRow("3, each named") << 3 << 3 << named.arg(3);
    QTest::newRow("4, the last counted at the end") << 4 << 4 << counted.arg("4 lines in all");
    QTest::newRow("10, counted as they come") << 10 << 4 << counted.arg("10 lines so far");
    // yes abc | portlampen --replay -
    QTest::newRow("1,234,567") << 1'234'567 << 10 << counted.arg("1234567 lines in all");
}

// However many lines are no value, a few lines say so.
void TestStdinValues::manyBadLinesSayLittle()
{
    QFETCH(int, badLines);
    QFETCH(int, saidLines);
    QFETCH(QString, lastSaid);

    Pipe pipe;
    std::ostringstream diagnostics;
    StdinValues values(pipe.ends[0], diagnostics);
    QSignalSpy ended(&values, &StdinValues::ended);
    // The pipe holds less than that: a writer of its own, as yes would be.
    std::thread writer([&pipe, badLines] {
        const QByteArray bad = QByteArray("abc\n").repeated(1000);
        for (int written = 0; written < badLines; written += 1000)
            pipe.write(bad.left(4 * std::min(1000, badLines - written)));
        pipe.closeWriter();
    });
    const bool endCame = ended.wait(60'000) || !ended.isEmpty();
    writer.join();
    QVERIFY(endCame);

    const QStringList said =
        QString::fromStdString(diagnostics.str()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(said.size(), saidLines);
    QCOMPARE(said.constLast(), lastSaid);
}

void TestStdinValues::endOfInputKeepsTheLastValue()
{
    Pipe pipe;
    std::ostringstream diagnostics;
    StdinValues values(pipe.ends[0], diagnostics);
    QSignalSpy arrived(&values, &StdinValues::valueArrived);
    QSignalSpy ended(&values, &StdinValues::ended);

    // The last line has no LF: the end of the input completes it.
    pipe.write("5\n9");
    pipe.closeWriter();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(arrived.size(), 2);
    QCOMPARE(arrived.at(1).at(0).value<std::uint8_t>(), 9);
    // No more reads after the end: a notifier left on would fire on and on.
    QTest::qWait(50);
    QCOMPARE(ended.size(), 1);
}

QTEST_GUILESS_MAIN(TestStdinValues)
#include "tst_stdin_values.moc"
