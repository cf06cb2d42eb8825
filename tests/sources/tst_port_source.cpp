// The port as the window's source: with --sample it is read between the window's reads while
// polling runs, and the changes come to whoever takes them. Without a port every read is no
// reading, which is a change of its own: enough to see that sampling runs.
#include "sources/port_source.h"
#include "tests/support/port_reading_text.h"

#include <QtTest>

#include <vector>

using namespace std::chrono_literals;

class TestPortSource : public QObject
{
    Q_OBJECT

private slots:
    void samplesOnlyWhilePollingRuns();
    void withoutSampleGivesNoSamples();
};

void TestPortSource::samplesOnlyWhilePollingRuns()
{
    PortSource source(std::nullopt, 1ms);
    source.start();
    std::optional<PortSamples> samples = source.takeSamples();
    QVERIFY(samples);
    QVERIFY(samples->changes.empty());

    source.pollingStarted();
    std::vector<PortSample> noted;
    const auto takeSamples = [&source, &noted] {
        if (const std::optional<PortSamples> taken = source.takeSamples())
            noted.insert(noted.end(), taken->changes.begin(), taken->changes.end());
        return !noted.empty();
    };
    QTRY_VERIFY(takeSamples());
    QCOMPARE(noted.front().reading, PortReading(NoReading::NoPort));
    source.pollingStopped();
}

void TestPortSource::withoutSampleGivesNoSamples()
{
    PortSource source(std::nullopt, std::nullopt);
    source.start();
    source.pollingStarted();
    QVERIFY(!source.takeSamples());
    source.pollingStopped();
}

QTEST_GUILESS_MAIN(TestPortSource)
#include "tst_port_source.moc"
