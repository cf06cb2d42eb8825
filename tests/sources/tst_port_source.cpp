// The port as the window's source: with --sample it is read between the window's reads while
// polling runs, and the changes come to whoever takes them. Without a port every read is no
// reading, which is a change of its own: enough to see that sampling runs. A port that cannot be
// read at the start is looked for again, on a fake machine whose drivers the test loads.
#include "platform/port/ieee1284_port_reader.h"
#include "sources/port_source.h"
#include "tests/support/fake_parport.h"
#include "tests/support/fake_port_platform.h"
#include "tests/support/port_reading_text.h"
#include "vocabulary/lpt1.h"

#include <QSignalSpy>
#include <QtTest>

#include <sstream>
#include <vector>

using namespace std::chrono_literals;

namespace {

PortPlatform fakePlatform(std::chrono::milliseconds lookAgainEvery)
{
    return fakePortPlatform(lookAgainEvery);
}

QStringList linesOf(const std::ostringstream &diagnostics)
{
    return QString::fromStdString(diagnostics.str()).split('\n', Qt::SkipEmptyParts);
}

// The byte the fake library's status 0x78 reads as.
const PortReading Read(std::uint8_t(0xF8));

} // namespace

// What the fake machine is like at the start and once the test has changed it.
struct Change
{
    Machine before = {};
    Machine after = {};
    std::optional<std::string> wanted = {};
};
Q_DECLARE_METATYPE(Change)

class TestPortSource : public QObject
{
    Q_OBJECT

private slots:
    void samplesOnlyWhilePollingRuns();
    void withoutSampleGivesNoSamples();
    void portThatComesLaterIsRead_data();
    void portThatComesLaterIsRead();
    void anotherCauseSaidAndLookedPast();
    void sighupOpensThePortAgain();
    void samplesGoOnAcrossTheNewOpening();
    void theInterruptIsTakenWhilePollingRunsOnly();
    void theInterruptsLineFollowsAPortThatComesLater();
    void saysWhenItHasNotedSamples();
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

void TestPortSource::portThatComesLaterIsRead_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("startLine");
    QTest::addColumn<QString>("readsLine");

    QTest::newRow("ppdev loaded later")
        << Change{.before = {.openErrors = {ENOENT}}, .after = {}}
        << "portlampen: cannot read parport0 at 0x378: /dev/parport0 is missing, as the ppdev "
           "driver is not loaded (sudo modprobe ppdev); every read gives 255"
        << "portlampen: the port can be read now: reading parport0 at 0x378 through "
           "/dev/parport0 (ppdev)";
    QTest::newRow("the port's driver loaded later")
        << Change{.before = {.bases = {}}, .after = {}}
        << "portlampen: no parallel port found: the kernel lists none in /proc/sys/dev/parport; "
           "if this PC has one, load its driver (sudo modprobe parport_pc); every read gives 255"
        << "portlampen: the port can be read now: reading parport0 at 0x378 through "
           "/dev/parport0 (ppdev)";
    QTest::newRow("a card plugged in")
        << Change{.before = {.bases = {}}, .after = {.bases = {0xd010}}}
        << "portlampen: no parallel port found: the kernel lists none in /proc/sys/dev/parport; "
           "if this PC has one, load its driver (sudo modprobe parport_pc); every read gives 255"
        << "portlampen: the port can be read now: reading parport0 at 0xd010 through "
           "/dev/parport0 (ppdev)";
    QTest::newRow("--port's port without ppdev, loaded later")
        << Change{.before = {.bases = {0x378, 0xd010}, .openErrors = {0, ENOENT}},
                  .after = {.bases = {0x378, 0xd010}},
                  .wanted = "0xd010"}
        << "portlampen: cannot read parport1 at 0xd010: /dev/parport1 is missing, as the ppdev "
           "driver is not loaded (sudo modprobe ppdev); every read gives 255"
        << "portlampen: the port can be read now: reading parport1 at 0xd010 through "
           "/dev/parport1 (ppdev)";
    QTest::newRow("access given by a udev rule")
        << Change{.before = {.openErrors = {EACCES}, .group = "root", .mode = S_IFCHR | 0600},
                  .after = {}}
        << "portlampen: cannot read parport0 at 0x378: no access to /dev/parport0 (group root): "
           "a udev rule must give it a group that may read and write it, then join that group; "
           "every read gives 255"
        << "portlampen: the port can be read now: reading parport0 at 0x378 through "
           "/dev/parport0 (ppdev)";
    QTest::newRow("held by the printer driver once there")
        << Change{.before = {.openErrors = {ENOENT}}, .after = {.holders = {"lp0"}}}
        << "portlampen: cannot read parport0 at 0x378: /dev/parport0 is missing, as the ppdev "
           "driver is not loaded (sudo modprobe ppdev); every read gives 255"
        << "portlampen: the port can be read now: reading parport0 at 0x378 through "
           "/dev/parport0 (ppdev) whenever it is free; now it is held by lp0 (the printer "
           "driver lp), and reads give 255";
}

// Looked for while it cannot be read, said once when it can, read from then on without a
// restart, and no longer looked for.
void TestPortSource::portThatComesLaterIsRead()
{
    QFETCH(Change, change);
    QFETCH(QString, startLine);
    QFETCH(QString, readsLine);

    install(change.before, Library{.status = 0x78});
    const std::vector<ParallelPort> ports = surveyParports(kFakeSystem);
    std::optional<ParallelPort> chosen =
        change.wanted ? findParport(ports, *change.wanted, kFakeSystem) : defaultParport(ports);
    std::ostringstream diagnostics;
    PortSource source(chosen, std::nullopt, change.wanted, fakePlatform(10ms), diagnostics);
    QSignalSpy notes(&source, &InputSource::noteChanged);
    PortReader &reader = source.start();
    QCOMPARE(text(source.startLine()).trimmed(), startLine);
    QVERIFY(reader.read(StatusPort) != Read);
    // Looked at again and again, nothing changed, nothing said.
    QTest::qWait(100);
    QCOMPARE(linesOf(diagnostics), QStringList{});
    QCOMPARE(notes.size(), 0);

    install(change.after, Library{.status = 0x78});
    QTRY_COMPARE(linesOf(diagnostics), QStringList{readsLine});
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().first().toString(), source.note());
    if (!change.after.holders.contains("lp0")) {
        QCOMPARE(reader.read(StatusPort), Read);
    } else {
        QCOMPARE(reader.read(StatusPort), PortReading(NoReading::PortHeld));
        machine.holders[0] = "none";
        QCOMPARE(reader.read(StatusPort), Read);
    }
    // Found, it is looked for no more: what it would say now is another line, not said.
    install({.openErrors = {EIO}}, Library{.status = 0x78});
    QTest::qWait(100);
    QCOMPARE(linesOf(diagnostics), QStringList{readsLine});
}

// Another cause than at the start is said, and the port looked for on.
void TestPortSource::anotherCauseSaidAndLookedPast()
{
    install({.openErrors = {ENOENT}}, Library{.status = 0x78});
    std::ostringstream diagnostics;
    PortSource source(defaultParport(surveyParports(kFakeSystem)), std::nullopt, std::nullopt,
                      fakePlatform(10ms), diagnostics);
    PortReader &reader = source.start();

    install({.openErrors = {EACCES}}, Library{.status = 0x78});
    const QString noAccess = "portlampen: cannot read parport0 at 0x378: no access to "
                             "/dev/parport0, which belongs to group lp (sudo usermod -aG lp "
                             "$USER, then log in again); every read gives 255";
    QTRY_COMPARE(linesOf(diagnostics), QStringList{noAccess});
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::NoAccess));

    install({}, Library{.status = 0x78});
    QTRY_COMPARE(linesOf(diagnostics).size(), 2);
    QCOMPARE(linesOf(diagnostics).last(), "portlampen: the port can be read now: reading "
                                          "parport0 at 0x378 through /dev/parport0 (ppdev)");
    QCOMPARE(reader.read(StatusPort), Read);
}

// A SIGHUP does not wait for the next look, and opens even a port that reads anew, as after a
// card was changed for another; what it reads is for the SIGHUP's own line.
void TestPortSource::sighupOpensThePortAgain()
{
    install({.openErrors = {ENOENT}}, Library{.status = 0x78});
    std::ostringstream diagnostics;
    PortSource source(defaultParport(surveyParports(kFakeSystem)), std::nullopt, std::nullopt,
                      fakePlatform(1h), diagnostics);
    QSignalSpy notes(&source, &InputSource::noteChanged);
    PortReader &reader = source.start();
    QCOMPARE(text(source.openAgain()),
             "cannot read parport0 at 0x378: /dev/parport0 is missing, as the ppdev driver is not "
             "loaded (sudo modprobe ppdev); every read gives 255");

    install({}, Library{.status = 0x78});
    QCOMPARE(text(source.openAgain()), "reading parport0 at 0x378 through /dev/parport0 (ppdev)");
    QCOMPARE(reader.read(StatusPort), Read);
    calls.clear();
    QCOMPARE(text(source.openAgain()), "reading parport0 at 0x378 through /dev/parport0 (ppdev)");
    QCOMPARE(reader.read(StatusPort), Read);
    // The port was closed, listed and opened again.
    QCOMPARE(calls.mid(0, 3), (QStringList{"close parport0", "free", "find"}));
    QCOMPARE(notes.size(), 3);
    QCOMPARE(linesOf(diagnostics), QStringList{});
}

// What was read before the new opening stays in the record, and sampling goes on.
void TestPortSource::samplesGoOnAcrossTheNewOpening()
{
    install({.openErrors = {ENOENT}}, Library{.status = 0x78});
    std::ostringstream diagnostics;
    PortSource source(defaultParport(surveyParports(kFakeSystem)), 1ms, std::nullopt,
                      fakePlatform(1h), diagnostics);
    source.start();
    source.pollingStarted();
    QTest::qWait(20);
    install({}, Library{.status = 0x78});
    source.openAgain();
    std::vector<PortReading> noted;
    const auto takeSamples = [&source, &noted] {
        const std::optional<PortSamples> samples = source.takeSamples();
        for (const PortSample &sample : samples->changes)
            noted.push_back(sample.reading);
        return !noted.empty() && noted.back() == Read;
    };
    QTRY_VERIFY(takeSamples());
    source.pollingStopped();

    QCOMPARE(noted, (std::vector<PortReading>{NoReading::NoAccess, Read}));
}

namespace {

// The wake-ups taken from the source so far, by their counts.
struct WakeUps
{
    InputSource &source;
    QList<int> counts;

    QList<int> taken()
    {
        if (const std::optional<PortSamples> samples = source.takeSamples()) {
            for (const PortSample &sample : samples->changes) {
                if (sample.ackInterrupts)
                    counts.append(int(sample.ackInterrupts->count));
            }
        }
        return counts;
    }
};

} // namespace

// --ack-interrupt, as "lesen" is ticked and unticked: held, each wake-up noted with its count;
// let go, the port is released for printing, and what came meanwhile is none of the record's.
void TestPortSource::theInterruptIsTakenWhilePollingRunsOnly()
{
    install({}, Library{.status = 0x78});
    std::ostringstream diagnostics;
    PortSource source(defaultParport(surveyParports(kFakeSystem)), std::nullopt, std::nullopt,
                      fakePlatform(1h), diagnostics, true);
    source.start();
    QCOMPARE(text(source.startLine()),
             "portlampen: reading parport0 at 0x378 through /dev/parport0 (ppdev)\n"
             "portlampen: --ack-interrupt: each interrupt of parport0 (IRQ 7) on pin 10, ACK, "
             "goes into the record; the port stays held while reading, and print jobs wait "
             "until \"lesen\" is unticked or the program ends\n");
    QVERIFY(source.note().contains("Druckaufträge warten"));
    QCOMPARE(claimed, nullptr);
    WakeUps wakeUps{source, {}};

    source.pollingStarted();
    QTRY_VERIFY(claimed != nullptr);
    raiseAckInterrupts(2);
    QTRY_COMPARE(wakeUps.taken(), QList<int>({2}));
    raiseAckInterrupts();
    QTRY_COMPARE(wakeUps.taken(), QList<int>({2, 1}));
    source.pollingStopped();
    QTRY_COMPARE(claimed, nullptr);

    raiseAckInterrupts(5);
    QTest::qWait(50);
    QCOMPARE(wakeUps.taken(), QList<int>({2, 1}));
    source.pollingStarted();
    QTRY_VERIFY(claimed != nullptr);
    raiseAckInterrupts(3);
    QTRY_COMPARE(wakeUps.taken(), QList<int>({2, 1, 3}));
    source.pollingStopped();
}

void TestPortSource::theInterruptsLineFollowsAPortThatComesLater()
{
    install({.openErrors = {ENOENT}}, Library{.status = 0x78});
    std::ostringstream diagnostics;
    PortSource source(defaultParport(surveyParports(kFakeSystem)), std::nullopt, std::nullopt,
                      fakePlatform(10ms), diagnostics, true);
    source.start();
    // Nothing is read: the port's own line says why, and no more.
    QVERIFY(text(source.startLine()).startsWith("portlampen: cannot read parport0"));
    QCOMPARE(text(source.startLine()).count('\n'), 1);

    install({.irqs = {-1}}, Library{.status = 0x78});
    QTRY_COMPARE(linesOf(diagnostics).size(), 2);
    QCOMPARE(linesOf(diagnostics).first(), "portlampen: the port can be read now: reading "
                                           "parport0 at 0x378 through /dev/parport0 (ppdev)");
    QVERIFY(linesOf(diagnostics)
                .last()
                .startsWith("portlampen: --ack-interrupt: parport0 at 0x378 has no interrupt"));
}

// Told on the window's thread, so that the samples go into the record ahead of the next tick.
void TestPortSource::saysWhenItHasNotedSamples()
{
    PortSource source(std::nullopt, 1ms);
    source.start();
    QSignalSpy noted(&source, &InputSource::samplesNoted);
    source.pollingStarted();
    QVERIFY(noted.wait());
    const std::optional<PortSamples> samples = source.takeSamples();
    QVERIFY(samples);
    QCOMPARE(samples->changes.size(), 1u);
    QCOMPARE(samples->changes.front().reading, PortReading(NoReading::NoPort));
    source.pollingStopped();
}

QTEST_GUILESS_MAIN(TestPortSource)
#include "tst_port_source.moc"
