// The polling both runs share, over a fake source: what each tick, start and stop puts into the
// record, from a source that samples and from one that does not, and the source's start.
#include "log/log_line_fields.h"
#include "polling/polling.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_port_reader.h"
#include "tests/support/record_times.h"

#include <QtTest>

#include <sstream>

namespace {

using Samples = PortSamples;

} // namespace

Q_DECLARE_METATYPE(Samples)

namespace {

// The lamps the fake table lights for a reading: those of its byte's low bits, 5 for none.
LampSet lampsFor(const PortReading &reading)
{
    // The remainder keeps the five low bits: 7 is 0b00111 and lights lamps 1 to 3, 32 leaves 0 and
    // lights none.
    return reading ? LampSet(reading.value() % 32) : LampSet(0b10000);
}

// A polling over a fake source, and what its record got: "<time> <value> <line>", the time
// "now" where it is the time of the tick, the line "line" where the reading made one, else "-".
struct Polled
{
    // The members are built in this order and need it: the source takes the port, and the recorder
    // takes the stream its messages go to.
    FakePortReader port;
    FakeInputSource source{port};
    std::ostringstream diagnostics;
    Recorder recorder{CommandLine(), diagnostics};
    QStringList record;
    // Set while a tick runs.
    std::optional<RecordTime> tickedFrom;

    Polled()
    {
        // The slot holds a pointer to this object, so the connection must not outlive it; it
        // cannot, since the recorder that sends the signal is a member.
        QObject::connect(&recorder, &Recorder::recorded,
                         [this](const RecordEntry &entry, std::string_view line) {
                             // A failed check here leaves only the lambda. The failure still
                             // counts for the test, and the entry is then also absent from the
                             // record.
                             QVERIFY(entry.lit == lampsFor(entry.reading));
                             QVERIFY(line.empty() || logLineFields(line).value ==
                                                         std::to_string(entry.reading.value()));
                             // The test cannot know the exact time a tick puts on its entry, so it
                             // brackets it between the clock before the tick and the clock now.
                             // Sample times in the rows, such as 10 or 200, lie far outside and
                             // are written as numbers.
                             const bool tickTime = tickedFrom && entry.time >= *tickedFrom &&
                                                   entry.time <= nowToTheMillisecond();
                             record.append(QStringLiteral("%1 %2 %3")
                                               .arg(tickTime ? QStringLiteral("now")
                                                             : QString::number(msecsOf(entry.time)))
                                               .arg(entry.reading.value())
                                               .arg(line.empty() ? "-" : "line"));
                         });
    }

    // Runs the steps, "start", "tick 7" (the tick's own read), "noted" (the source says it has
    // noted samples) and "stop".
    void run(Polling &polling, const QStringList &steps)
    {
        // Steps run strictly in order. Anything that is not one of the three fixed words is taken
        // for a tick, whose value is the text after the first space, so a mistyped step would run
        // as a tick.
        for (const QString &step : steps) {
            if (step == QLatin1String("start")) {
                polling.pollingStarted();
            } else if (step == QLatin1String("stop")) {
                polling.pollingStopped();
            } else if (step == QLatin1String("noted")) {
                emit source.samplesNoted();
            } else {
                const PortReading read(std::uint8_t(step.section(u' ', 1).toInt()));
                // Set before the tick and cleared right after it, so that an entry made by "noted"
                // or "stop" cannot come out as "now".
                tickedFrom = nowToTheMillisecond();
                polling.tick(read, lampsFor(read));
                tickedFrom.reset();
            }
        }
    }
};

} // namespace

class TestPolling : public QObject
{
    Q_OBJECT

private slots:
    void startsTheSourceAndSaysSo();
    void whatTheRecordGets_data();
    void whatTheRecordGets();
};

// Constructing the Polling starts the source once and reports its start line; starting and
// stopping the polling afterwards leaves that count alone.
void TestPolling::startsTheSourceAndSaysSo()
{
    Polled polled;
    Polling polling(polled.source, polled.recorder, lampsFor, polled.diagnostics);
    QCOMPARE(polled.source.starts, 1);
    QCOMPARE(&polling.reader(), static_cast<PortReader *>(&polled.port));
    QCOMPARE(polled.diagnostics.str(), polled.source.startLine());

    // The second "stop" in a row does not reach the source: two starts of polling are counted, but
    // one stop.
    polled.run(polling, {"start", "tick 7", "stop", "stop", "start"});
    QCOMPARE(polled.source.startsOfPolling, 2);
    QCOMPARE(polled.source.stopsOfPolling, 1);
    QCOMPARE(polled.source.starts, 1);
}

void TestPolling::whatTheRecordGets_data()
{
    // One element for each look at the source: the samples taken since the look before, each with
    // its time, then the time of the look itself. An empty list stands for a source that does not
    // sample.
    QTest::addColumn<QList<Samples>>("noted");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("record");

    QTest::newRow("ticks alone: each tick's read at its time, a line for each change")
        << QList<Samples>{} << QStringList{"start", "tick 7", "tick 7", "tick 9"}
        << QStringList{"now 7 line", "now 7 -", "now 9 line"};
    QTest::newRow("ticks alone: a new run's first tick is a line again")
        << QList<Samples>{} << QStringList{"start", "tick 7", "stop", "start", "tick 7"}
        << QStringList{"now 7 line", "now 7 line"};
    // The ticks read 7, yet no 7 is recorded. The first look gives 4 at 10, 6 at 15 and the held 6
    // again at 100; the second has no samples, so it repeats the 6 at 200. Repeats make no line.
    QTest::newRow("sampled: the samples take the ticks' place, each at its time")
        << QList<Samples>{{{{atMsecs(10), 4}, {atMsecs(15), 6}}, atMsecs(100)}, {{}, atMsecs(200)}}
        << QStringList{"start", "tick 7", "tick 7"}
        << QStringList{"10 4 line", "15 6 line", "100 6 -", "200 6 -"};
    // The tick uses up the first look and the stop the second, so the sample at 150 is not lost
    // with the end of the run.
    QTest::newRow("sampled: a stop records the samples up to it")
        << QList<Samples>{{{{atMsecs(10), 4}}, atMsecs(100)}, {{{atMsecs(150), 5}}, atMsecs(160)}}
        << QStringList{"start", "tick 7", "stop"}
        << QStringList{"10 4 line", "100 4 -", "150 5 line", "160 5 -"};
    // Three looks for three steps: each signal takes one, and the tick finds an empty one that
    // repeats the held 7 at 100.
    QTest::newRow("sampled: noted samples go into the record at once, ahead of the tick")
        << QList<Samples>{{{{atMsecs(10), 4}}, atMsecs(12)},
                          {{{atMsecs(20), 6}, {atMsecs(25), 7}}, atMsecs(26)},
                          {{}, atMsecs(100)}}
        << QStringList{"start", "noted", "noted", "tick 7"}
        << QStringList{"10 4 line", "12 4 -", "20 6 line", "25 7 line", "26 7 -", "100 7 -"};
    // The tick and the first stop use up both looks; the signal and the second stop after them
    // must add nothing to the record.
    QTest::newRow("sampled: samples noted after a stop were taken at the stop")
        << QList<Samples>{{{{atMsecs(10), 4}}, atMsecs(100)}, {{{atMsecs(150), 5}}, atMsecs(160)}}
        << QStringList{"start", "tick 7", "stop", "noted", "stop"}
        << QStringList{"10 4 line", "100 4 -", "150 5 line", "160 5 -"};
    // The stop repeats 4 at 120. After the new start the empty look at 200 adds nothing, because
    // no sample is held yet, and the 4 at 210 is a line although the last run ended on 4 as well.
    QTest::newRow("sampled: a new run holds nothing of the last, and its first sample is a line")
        << QList<Samples>{{{{atMsecs(10), 4}}, atMsecs(100)},
                          {{}, atMsecs(120)},
                          {{}, atMsecs(200)},
                          {{{atMsecs(210), 4}}, atMsecs(300)}}
        << QStringList{"start", "tick 7", "stop", "start", "tick 7", "tick 7"}
        << QStringList{"10 4 line", "100 4 -", "120 4 -", "210 4 line", "300 4 -"};
}

void TestPolling::whatTheRecordGets()
{
    QFETCH(const QList<Samples>, noted);
    QFETCH(const QStringList, steps);
    QFETCH(const QStringList, record);

    Polled polled;
    polled.source.noted = noted;
    Polling polling(polled.source, polled.recorder, lampsFor, polled.diagnostics);
    polled.run(polling, steps);
    QCOMPARE(polled.record, record);
    // Every look took its samples.
    QVERIFY(polled.source.noted.isEmpty());
}

QTEST_GUILESS_MAIN(TestPolling)
#include "tst_polling.moc"
