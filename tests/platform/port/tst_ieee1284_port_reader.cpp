#include "platform/port/device_turn.h"
#include "platform/port/ieee1284_port_reader.h"
#include "platform/port/parallel_port.h"
#include "platform/port/port_choice.h"
#include "platform/port/port_time_limits.h"
#include "tests/support/fake_parport.h"
#include "tests/support/port_reading_text.h"
#include "vocabulary/lpt1.h"

#include <ieee1284.h>

#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace std::chrono_literals;

class TestIeee1284PortReader : public QObject
{
    Q_OBJECT

private slots:
    void holdsThePortOnlyWhileReading();
    void neverClaimsAPortAnotherHolds();
    void aReadAsksOnlyWhoHoldsThePort();
    void waitsWithTheFirstListingWhileAPortIsHeld();
    void takesTurnsWithOtherCopies();
    void waitsForTheTurnOfAnotherCopyToEnd();
    void copiesSeeEachOther();
    void aLoneCopyKeepsItsTurnBetweenCloseReads();
    void aCopyThatComesGetsItsTurnWithinALook();
    void leavesTheKernelsWaitListAfterAClaimGivesUp();
    void readsOnlyWithAccess_data();
    void readsOnlyWithAccess();
    void aPortTheLibraryCannotOpenIsNotTriedAgain();
    void readsTheDataAndStatusRegistersOnly_data();
    void readsTheDataAndStatusRegistersOnly();
    void heldForItsInterruptThePortStaysClaimed();
    void theInterruptsComeAsTheKernelCountedThem();
    void aHeldPortWithoutAnInterruptGivesNoDescriptor_data();
    void aHeldPortWithoutAnInterruptGivesNoDescriptor();
    void aPortAnotherHoldsIsHeldOnceItIsFree();
    void aHeldPortIsReleasedAtTheEnd();
};

void TestIeee1284PortReader::holdsThePortOnlyWhileReading()
{
    std::optional<ParallelPort> port = survey(Machine{});
    {
        Ieee1284PortReader reader(port, kFakeLibrary, kFakeSystem);
        QCOMPARE(calls, QStringList({"find", "open parport0"}));
        calls.clear();

        reader.read(StatusPort);
        reader.read(StatusPort);
        QCOMPARE(calls,
                 QStringList({"claim parport0", "read status parport0", "release parport0",
                              "claim parport0", "read status parport0", "release parport0"}));
        calls.clear();
    }
    QCOMPARE(calls, QStringList({"close parport0", "free"}));
}

void TestIeee1284PortReader::neverClaimsAPortAnotherHolds()
{
    Ieee1284PortReader reader(survey(Machine{}, Library{.status = 0x78}), kFakeLibrary,
                              kFakeSystem);
    machine.holders[0] = "lp0";
    calls.clear();

    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::PortHeld));
    QCOMPARE(calls, QStringList{});

    machine.holders[0] = "none";
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
}

// A sample every millisecond must cost little more than its wake-up: /proc's file of the port's
// holder is opened once, and a read asks it once besides its claim, read and release.
void TestIeee1284PortReader::aReadAsksOnlyWhoHoldsThePort()
{
    Ieee1284PortReader reader(survey(Machine{}, Library{.status = 0x78}), kFakeLibrary,
                              kFakeSystem);
    calls.clear();
    systemCalls.clear();
    constexpr int Reads = 100;
    for (int n = 0; n < Reads; ++n)
        QCOMPARE(reader.read(StatusPort), PortReading(0xF8));

    QCOMPARE(calls.size(), 3 * Reads);
    QCOMPARE(
        systemCalls,
        QStringList(Reads, QStringLiteral("reread /proc/sys/dev/parport/parport0/devices/active")));
}

// Another copy's turn (its lock on the device file) keeps even the start-up listing away.
void TestIeee1284PortReader::takesTurnsWithOtherCopies()
{
    QTemporaryFile deviceFile;
    QVERIFY(deviceFile.open());
    std::optional<ParallelPort> chosen = survey(Machine{}, Library{.status = 0x78});
    chosen->deviceFile = QFile::encodeName(deviceFile.fileName()).toStdString();
    DeviceTurn otherCopy(chosen->deviceFile);
    QVERIFY(otherCopy.take());
    calls.clear();

    Ieee1284PortReader reader(chosen, kFakeLibrary, kFakeSystem);
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::PortHeld));
    QCOMPARE(calls, QStringList{});

    otherCopy.give();
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QVERIFY(otherCopy.take()); // the reader gives its turn back after each read
}

// Two copies reading at once must both read the port, not miss it whenever their reads
// meet: a read waits for the other copy's turn, which lasts one read.
void TestIeee1284PortReader::waitsForTheTurnOfAnotherCopyToEnd()
{
    QTemporaryFile deviceFile;
    QVERIFY(deviceFile.open());
    std::optional<ParallelPort> chosen = survey(Machine{}, Library{.status = 0x78});
    chosen->deviceFile = QFile::encodeName(deviceFile.fileName()).toStdString();
    // A limit no busy machine reaches before the other copy below gives its turn back.
    Ieee1284PortReader reader(chosen, kFakeLibrary, kFakeSystem, 1min);
    const QString readerState = QString("/proc/self/task/%1/syscall").arg(::gettid());
    DeviceTurn otherCopy(chosen->deviceFile);
    QVERIFY(otherCopy.take());

    // The other copy gives its turn back once the read waits in flock for it.
    std::atomic<bool> readDone = false;
    std::thread other([&] {
        while (!readDone) {
            QFile state(readerState);
            if (state.open(QIODevice::ReadOnly) &&
                state.readAll().startsWith(QByteArray::number(SYS_flock) + ' '))
                break;
        }
        otherCopy.give();
    });
    const PortReading reading = reader.read(StatusPort);
    readDone = true;
    other.join();
    QCOMPARE(reading, PortReading(0xF8));
}

namespace {

// Whether a program that is no copy (it marks no presence) could take the turn now.
bool turnFree(const std::string &deviceFile)
{
    const int fd = ::open(deviceFile.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

std::string fileOf(QTemporaryFile &file)
{
    return QFile::encodeName(file.fileName()).toStdString();
}

} // namespace

void TestIeee1284PortReader::copiesSeeEachOther()
{
    QTemporaryFile deviceFile;
    QVERIFY(deviceFile.open());
    const DeviceTurn one(fileOf(deviceFile));
    QVERIFY(!one.othersPresent());
    {
        const DeviceTurn other(fileOf(deviceFile));
        QVERIFY(one.othersPresent());
        QVERIFY(other.othersPresent());
    }
    QVERIFY(!one.othersPresent());
}

// Samples close together cost no turn of their own while nobody waits for it; when the reads
// pause, the turn goes back.
void TestIeee1284PortReader::aLoneCopyKeepsItsTurnBetweenCloseReads()
{
    QTemporaryFile deviceFile;
    QVERIFY(deviceFile.open());
    std::optional<ParallelPort> chosen = survey(Machine{}, Library{.status = 0x78});
    chosen->deviceFile = fileOf(deviceFile);
    Ieee1284PortReader reader(chosen, kFakeLibrary, kFakeSystem);
    const auto soon = [] { return std::chrono::steady_clock::now() + 1ms; };

    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QVERIFY(turnFree(chosen->deviceFile));
    reader.rest(soon());
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QVERIFY(!turnFree(chosen->deviceFile));
    reader.rest(soon());
    QVERIFY(!turnFree(chosen->deviceFile));
    reader.rest(std::chrono::steady_clock::now() + 1s);
    QVERIFY(turnFree(chosen->deviceFile));

    reader.rest(soon());
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    reader.rest(std::nullopt);
    QVERIFY(turnFree(chosen->deviceFile));
}

void TestIeee1284PortReader::aCopyThatComesGetsItsTurnWithinALook()
{
    QTemporaryFile deviceFile;
    QVERIFY(deviceFile.open());
    std::optional<ParallelPort> chosen = survey(Machine{}, Library{.status = 0x78});
    chosen->deviceFile = fileOf(deviceFile);
    Ieee1284PortReader reader(chosen, kFakeLibrary, kFakeSystem);
    reader.rest(std::chrono::steady_clock::now() + 1ms);
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QVERIFY(!turnFree(chosen->deviceFile));

    DeviceTurn otherCopy(chosen->deviceFile);
    const auto comesAt = std::chrono::steady_clock::now();
    while (!turnFree(chosen->deviceFile)) {
        QVERIFY(std::chrono::steady_clock::now() - comesAt < 10 * PresenceLook);
        reader.rest(std::chrono::steady_clock::now() + 1ms);
        QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    }
    // From now on the turn goes back after every read.
    reader.rest(std::chrono::steady_clock::now() + 1ms);
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    reader.rest(std::chrono::steady_clock::now() + 1ms);
    QVERIFY(otherCopy.take());
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::PortHeld));
    otherCopy.give();
}

void TestIeee1284PortReader::waitsWithTheFirstListingWhileAPortIsHeld()
{
    // The library's first listing claims the first port it can open, whichever is chosen.
    const std::optional<ParallelPort> chosen = survey(
        Machine{.bases = {0x278, 0x378}, .holders = {"ppdev0", "none"}}, Library{.status = 0x78});
    QCOMPARE(chosen->name, "parport1");
    Ieee1284PortReader reader(chosen, kFakeLibrary, kFakeSystem);
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::PortHeld));
    QCOMPARE(calls, QStringList{});

    machine.holders[0] = "none";
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QCOMPARE(calls.mid(0, 3), QStringList({"find", "open parport1", "claim parport1"}));
}

void TestIeee1284PortReader::leavesTheKernelsWaitListAfterAClaimGivesUp()
{
    Ieee1284PortReader reader(survey(Machine{}, Library{.claimResult = E1284_SYS, .status = 0x78}),
                              kFakeLibrary, kFakeSystem);
    calls.clear();

    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::PortHeld));
    QCOMPARE(calls, QStringList({"claim parport0", "close parport0"}));

    library.claimResult = E1284_OK;
    calls.clear();
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QCOMPARE(calls, QStringList({"open parport0", "claim parport0", "read status parport0",
                                 "release parport0"}));
}

void TestIeee1284PortReader::readsOnlyWithAccess_data()
{
    addPortSituations();
}

// Without access, and while another holds the port, nothing of the library is touched.
void TestIeee1284PortReader::readsOnlyWithAccess()
{
    QFETCH(Situation, situation);
    const bool readable = situation.access == Access::Ppdev || situation.access == Access::RawIo;
    {
        Ieee1284PortReader reader(survey(situation.setup, Library{.status = 0x78}), kFakeLibrary,
                                  kFakeSystem);
        const PortReading status = reader.read(StatusPort);
        if (readable) {
            QCOMPARE(status, PortReading(0xF8));
            return;
        }
        QVERIFY(!status);
        QVERIFY(!reader.read(DataPort));
    }
    QCOMPARE(calls, QStringList{});
}

// The device file opened when the ports were surveyed, the library's own open fails: the port
// counts as one that cannot be opened, and reads leave the library alone from then on.
void TestIeee1284PortReader::aPortTheLibraryCannotOpenIsNotTriedAgain()
{
    Ieee1284PortReader reader(
        survey(Machine{}, Library{.openResult = E1284_INIT, .openErrno = EBUSY}), kFakeLibrary,
        kFakeSystem);
    QCOMPARE(calls, QStringList({"find", "open parport0"}));

    calls.clear();
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::NoAccess));
    QCOMPARE(reader.read(DataPort), PortReading(NoReading::NoAccess));
    QCOMPARE(calls, QStringList{});
}

void TestIeee1284PortReader::readsTheDataAndStatusRegistersOnly_data()
{
    QTest::addColumn<Machine>("setup");
    QTest::addColumn<Library>("lib");
    QTest::addColumn<int>("port");
    QTest::addColumn<PortReading>("expected");

    const Library lines{.data = 0xA5, .status = 0x78};
    QTest::newRow("888 data as is") << Machine{} << lines << 888 << PortReading(0xA5);
    QTest::newRow("889 status, Busy low") << Machine{} << lines << 889 << PortReading(0xF8);
    QTest::newRow("889 status, Busy high")
        << Machine{} << Library{.status = 0x80} << 889 << PortReading(0x00);
    QTest::newRow("889 of a card elsewhere")
        << Machine{.bases = {0xd010}} << lines << 889 << PortReading(0xF8);
    QTest::newRow("889 by raw I/O as root")
        << Machine{.openErrors = {ENOENT}, .root = true} << Library{.rawIo = true, .status = 0x78}
        << 889 << PortReading(0xF8);
    QTest::newRow("890 control, which ppdev shows only in part")
        << Machine{} << lines << 890 << PortReading(NoReading::NoPort);
    QTest::newRow("887") << Machine{} << lines << 887 << PortReading(NoReading::NoPort);
    // An error code must not pass for a byte.
    QTest::newRow("data read error")
        << Machine{} << Library{.data = E1284_NOTAVAIL} << 888 << PortReading(NoReading::NoAccess);
    QTest::newRow("status read error")
        << Machine{} << Library{.status = E1284_SYS} << 889 << PortReading(NoReading::NoAccess);
    QTest::newRow("listing fails") << Machine{} << Library{.findResult = E1284_NOMEM} << 889
                                   << PortReading(NoReading::NoAccess);
}

void TestIeee1284PortReader::readsTheDataAndStatusRegistersOnly()
{
    QFETCH(Machine, setup);
    QFETCH(Library, lib);
    QFETCH(int, port);
    QFETCH(PortReading, expected);
    Ieee1284PortReader reader(survey(setup, lib), kFakeLibrary, kFakeSystem);

    QCOMPARE(reader.read(port), expected);
    QCOMPARE(claimed, nullptr);
}

// ppdev passes the interrupt on only to the program that holds the port: it is claimed once,
// with the turn among copies, and read without a claim of its own until it is let go.
void TestIeee1284PortReader::heldForItsInterruptThePortStaysClaimed()
{
    QTemporaryFile deviceFile;
    QVERIFY(deviceFile.open());
    std::optional<ParallelPort> chosen = survey(Machine{}, Library{.status = 0x78});
    chosen->deviceFile = fileOf(deviceFile);
    Ieee1284PortReader reader(chosen, kFakeLibrary, kFakeSystem);
    calls.clear();

    reader.holdPort();
    QCOMPARE(reader.interruptDescriptor(), std::nullopt);
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    reader.rest(std::nullopt);
    QCOMPARE(reader.read(DataPort), PortReading(0));
    QCOMPARE(calls,
             QStringList({"claim parport0", "irq descriptor parport0", "read status parport0",
                          "read status parport0", "read data parport0"}));
    QCOMPARE(reader.interruptDescriptor(), std::optional(interruptDescriptor()));
    QVERIFY(!turnFree(chosen->deviceFile));

    calls.clear();
    reader.letGoOfPort();
    QCOMPARE(calls, QStringList({"release parport0"}));
    QCOMPARE(claimed, nullptr);
    QCOMPARE(reader.interruptDescriptor(), std::nullopt);
    QVERIFY(turnFree(chosen->deviceFile));
    // Read as ever again.
    calls.clear();
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QCOMPARE(calls, QStringList({"claim parport0", "read status parport0", "release parport0"}));
}

void TestIeee1284PortReader::theInterruptsComeAsTheKernelCountedThem()
{
    Ieee1284PortReader reader(survey(Machine{}), kFakeLibrary, kFakeSystem);
    // Not held: raised before the claim, they belong to no holder of this reader.
    raiseAckInterrupts(2);
    QCOMPARE(reader.takeAckInterrupts(), 0u);
    reader.holdPort();
    QVERIFY(reader.read(StatusPort));

    QCOMPARE(reader.takeAckInterrupts(), 0u);
    raiseAckInterrupts(3);
    QCOMPARE(reader.takeAckInterrupts(), 3u);
    QCOMPARE(reader.takeAckInterrupts(), 0u);
    raiseAckInterrupts();
    QCOMPARE(reader.takeAckInterrupts(), 1u);

    // A count that cannot be taken would leave the descriptor readable for ever.
    library.clearIrqResult = E1284_SYS;
    raiseAckInterrupts();
    QCOMPARE(reader.takeAckInterrupts(), 0u);
    QCOMPARE(reader.interruptDescriptor(), std::nullopt);
    QVERIFY(reader.read(StatusPort));
}

void TestIeee1284PortReader::aHeldPortWithoutAnInterruptGivesNoDescriptor_data()
{
    QTest::addColumn<Machine>("setup");
    QTest::addColumn<Library>("lib");

    QTest::newRow("irq -1") << Machine{.irqs = {-1}} << Library{.status = 0x78};
    QTest::newRow("raw I/O as root, without ppdev")
        << Machine{.openErrors = {ENOENT}, .root = true} << Library{.rawIo = true, .status = 0x78};
}

void TestIeee1284PortReader::aHeldPortWithoutAnInterruptGivesNoDescriptor()
{
    QFETCH(Machine, setup);
    QFETCH(Library, lib);
    Ieee1284PortReader reader(survey(setup, lib), kFakeLibrary, kFakeSystem);
    calls.clear();
    reader.holdPort();

    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QCOMPARE(reader.interruptDescriptor(), std::nullopt);
    QCOMPARE(calls.first(), "claim parport0");
    QCOMPARE(calls.filter("claim").size(), 1);
}

// A print under way: the port is not claimed from under it, and held once it is done.
void TestIeee1284PortReader::aPortAnotherHoldsIsHeldOnceItIsFree()
{
    Ieee1284PortReader reader(survey(Machine{}, Library{.status = 0x78}), kFakeLibrary,
                              kFakeSystem);
    machine.holders[0] = "lp0";
    calls.clear();
    reader.holdPort();

    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::PortHeld));
    QCOMPARE(reader.interruptDescriptor(), std::nullopt);
    QCOMPARE(calls, QStringList{});

    machine.holders[0] = "none";
    QCOMPARE(reader.read(StatusPort), PortReading(0xF8));
    QVERIFY(reader.interruptDescriptor());
    QCOMPARE(calls.first(), "claim parport0");
}

// A holder that goes without releasing the port, while a print waits for it, can wedge the
// kernel's printer driver.
void TestIeee1284PortReader::aHeldPortIsReleasedAtTheEnd()
{
    {
        Ieee1284PortReader reader(survey(Machine{}), kFakeLibrary, kFakeSystem);
        reader.holdPort();
        QVERIFY(reader.read(StatusPort));
        calls.clear();
    }
    QCOMPARE(calls, QStringList({"release parport0", "close parport0", "free"}));
    QCOMPARE(claimed, nullptr);
}

QTEST_APPLESS_MAIN(TestIeee1284PortReader)

#include "tst_ieee1284_port_reader.moc"
