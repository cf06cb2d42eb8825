/*
 * Feeds a SampleMerge one look after another and compares all the entries it returns with the
 * expected record. Each look brings the samples since the one before, and the merge turns them
 * into entries at their own times, then repeats the last one at the time of the look. That held
 * sample is state carried between calls, so the looks of a row must go through one merge in order,
 * and only restart() drops it.
 */
#include "polling/sample_merge.h"
#include "tests/support/port_reading_text.h"
#include "tests/support/record_times.h"
#include "vocabulary/lpt1.h"

#include <QtTest>

namespace {

using namespace std::chrono_literals;

// One look at a sampling source: the samples since the look before, what the table lights at
// the time of the look (its lamps for a byte, shifted by how often it was edited), and whether
// polling started anew before it.
struct Look
{
    PortSamples samples;
    // Added to the value that gives the lamps, so a byte of 4 lights LampSet(4) before an edit and
    // LampSet(5) after one.
    int tableEdits = 0;
    bool pollingRestarted = false;
};

using Entry = SampleMerge::Entry;

} // namespace

Q_DECLARE_METATYPE(Look)
Q_DECLARE_METATYPE(Entry)

class TestSampleMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
};

void TestSampleMerge::merge_data()
{
    QTest::addColumn<QList<Look>>("looks");
    QTest::addColumn<QList<Entry>>("record");
    // Stands for a read without a byte. The rows expect LampSet(31) for it, the lamps the test's
    // table gives through ShownForNoReading.
    const PortReading noReading(NoReading::HungInKernel);

    QTest::newRow("each change at its time, the last again at the look")
        << QList<Look>{{{{{atMsecs(10), 1}, {atMsecs(15), 2}}, atMsecs(100)}}}
        << QList<Entry>{{atMsecs(10), 1, LampSet(1)},
                        {atMsecs(15), 2, LampSet(2)},
                        {atMsecs(100), 2, LampSet(2)}};
    QTest::newRow("no reading is a change like a byte")
        << QList<Look>{{{{{atMsecs(10), 3}, {atMsecs(20), noReading}}, atMsecs(100)}}}
        << QList<Entry>{{atMsecs(10), 3, LampSet(3)},
                        {atMsecs(20), noReading, LampSet(31)},
                        {atMsecs(100), noReading, LampSet(31)}};
    QTest::newRow("nothing sampled yet adds nothing")
        << QList<Look>{{{{}, atMsecs(100)}}} << QList<Entry>{};
    QTest::newRow("an unchanged port holds its last sample to every look")
        << QList<Look>{{{{{atMsecs(10), 4}}, atMsecs(100)}},
                       {{{}, atMsecs(200)}},
                       {{{}, atMsecs(300)}}}
        << QList<Entry>{{atMsecs(10), 4, LampSet(4)},
                        {atMsecs(100), 4, LampSet(4)},
                        {atMsecs(200), 4, LampSet(4)},
                        {atMsecs(300), 4, LampSet(4)}};
    // The reading stays 4 throughout, but its lamps are looked up anew at each look: the edit
    // before the second look changes the entry at 200 and not those at 10 and 100.
    QTest::newRow("the held sample takes the lamps of the table at the look")
        << QList<Look>{{{{{atMsecs(10), 4}}, atMsecs(100)}}, {{{}, atMsecs(200)}, 1}}
        << QList<Entry>{{atMsecs(10), 4, LampSet(4)},
                        {atMsecs(100), 4, LampSet(4)},
                        {atMsecs(200), 4, LampSet(5)}};
    // Changed or not, with the status read after it; the look's entry is a reading, not one.
    const AckInterrupts two{atMsecs(15) + 250us, 2};
    // The 4 at 15 repeats the 4 at 10 and keeps its entry with the count of 2; the entry at 100
    // repeats the reading without the interrupts.
    QTest::newRow("a wake-up by the interrupt keeps its count and time")
        << QList<Look>{{{{{atMsecs(10), 4}, {atMsecs(15), 4, two}}, atMsecs(100)}}}
        << QList<Entry>{
               {atMsecs(10), 4, LampSet(4)},
               {.time = atMsecs(15), .reading = 4, .lit = LampSet(4), .ackInterrupts = two},
               {atMsecs(100), 4, LampSet(4)}};
    // The look at 900 has no samples and follows a restart, so it adds nothing; without the
    // restart it would repeat the 4.
    QTest::newRow("a new run of polling holds nothing of the run before")
        << QList<Look>{{{{{atMsecs(10), 4}}, atMsecs(100)}},
                       {{{}, atMsecs(900)}, 0, true},
                       {{{{atMsecs(950), 6}}, atMsecs(1000)}}}
        << QList<Entry>{{atMsecs(10), 4, LampSet(4)},
                        {atMsecs(100), 4, LampSet(4)},
                        {atMsecs(950), 6, LampSet(6)},
                        {atMsecs(1000), 6, LampSet(6)}};
}

void TestSampleMerge::merge()
{
    QFETCH(const QList<Look>, looks);
    QFETCH(const QList<Entry>, record);

    SampleMerge merge;
    QList<Entry> merged;
    for (const Look &look : looks) {
        // Must come before the merge below, or the look would still see the sample held from the
        // last run.
        if (look.pollingRestarted)
            merge.restart();
        // Built anew for each look, so that it applies that look's table edits.
        const auto lampsFor = [&look](const PortReading &reading) {
            return LampSet(reading.value_or(ShownForNoReading) + look.tableEdits);
        };
        for (const Entry &entry : merge.merge(look.samples, lampsFor))
            merged.append(entry);
    }
    QCOMPARE(merged, record);
}

QTEST_APPLESS_MAIN(TestSampleMerge)
#include "tst_sample_merge.moc"
