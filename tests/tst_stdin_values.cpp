// Values read from a pipe as they arrive, as the window's thread reads standard input.
#include "lpt1.h"
#include "port_reading_text.h"
#include "replay_port_readers.h"
#include "stdin_values.h"

#include <QSignalSpy>
#include <QtTest>

#include <sstream>
#include <unistd.h>

class TestStdinValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesTakeEffectAsTheyArrive();
    void badLinesAreNamedAndIgnored();
    void endOfInputKeepsTheLastValue();
};

namespace {

// Owns both ends of a pipe and closes whatever is still open when it goes.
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
        // -1 marks the end as closed, so the destructor does not close a descriptor number that
        // may by then belong to something else.
        ends[1] = -1;
    }
};

} // namespace

void TestStdinValues::valuesTakeEffectAsTheyArrive()
{
    // The pipe is declared first and thus destroyed last, after the object that reads from its
    // descriptor.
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
    // The wait lets the event loop pick up the lone 1, so the unchanged 120 shows that it is held
    // back. Together with the 3 and the line feed it becomes 13, not 1 and then 3.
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

    // 7 and 0x10, which is 16, are accepted; 300 is out of range and sieben is no number. A good
    // value comes last, so once two have arrived both complaints have been written too.
    pipe.write("7\n300\nsieben\n0x10\n");
    QTRY_COMPARE(arrived.size(), 2);
    QCOMPARE(arrived.at(0).at(0).value<std::uint8_t>(), 7);
    QCOMPARE(arrived.at(1).at(0).value<std::uint8_t>(), 16);
    // Line numbers start at 1 and count the good lines as well.
    QCOMPARE(diagnostics.str(),
             std::string("portlampen: standard input, line 2: not a value from 0 to 255 "
                         "(decimal or 0x-hex); ignored\n"
                         "portlampen: standard input, line 3: not a value from 0 to 255 "
                         "(decimal or 0x-hex); ignored\n"));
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
    // Both values are already there when the end is reported: the unfinished 9 is delivered before
    // ended is emitted.
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(arrived.size(), 2);
    QCOMPARE(arrived.at(1).at(0).value<std::uint8_t>(), 9);
    // No more reads after the end: a notifier left on would fire on and on.
    QTest::qWait(50);
    QCOMPARE(ended.size(), 1);
}

QTEST_GUILESS_MAIN(TestStdinValues)
#include "tst_stdin_values.moc"
