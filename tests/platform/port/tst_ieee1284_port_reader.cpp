#include "platform/port/device_turn.h"
#include "platform/port/ieee1284_port_reader.h"
#include "platform/port/parallel_port.h"
#include "platform/port/port_choice.h"
#include "platform/port/port_diagnosis.h"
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

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A machine as /proc and /dev show it. Port n is parport<n> at its base address, with
// /dev/parport<n>; what opening that file gives and who holds the port are per port.
struct Machine
{
    QList<unsigned long> bases{0x378};
    QList<int> openErrors{0, 0};
    QList<QString> holders{"none", "none"};
    QString group = "lp";
    unsigned mode = S_IFCHR | 0660;
    bool root = false;
};

// What the fake library does. Reads default to values other than 255.
struct Library
{
    int findResult = E1284_OK;
    int openResult = E1284_OK;
    int openErrno = 0;
    int claimResult = E1284_OK;
    bool rawIo = false; // lists the ports without device files, as without ppdev
    int data = 0;
    int status = 0;
};

// Function pointers carry no state, so the fakes live at file scope.
Machine machine;
Library library;
std::vector<std::string> names;
std::vector<std::string> files;
std::vector<parport> ports;
std::vector<parport *> portList;
parport *claimed = nullptr;
QStringList calls;
// What the reader asked the fake system, by the files it named.
QStringList systemCalls;

const std::string kProc = "/proc/sys/dev/parport/";

int portIndex(const std::string &path, const std::string &prefix)
{
    if (!path.starts_with(prefix))
        return -1;
    const int index = std::atoi(path.c_str() + prefix.size());
    return index < machine.bases.size() ? index : -1;
}

std::vector<std::string> fakeListFolder(const std::string &path)
{
    if (path != kProc)
        return {};
    // The kernel's own entry and an unsorted order, as readdir gives.
    std::vector<std::string> entries{"default"};
    for (int i = int(machine.bases.size()) - 1; i >= 0; --i)
        entries.push_back("parport" + std::to_string(i));
    return entries;
}

std::optional<std::string> machineLine(const std::string &path)
{
    const int index = portIndex(path, kProc + "parport");
    if (index < 0)
        return std::nullopt;
    if (path.ends_with("/base-addr"))
        return std::to_string(machine.bases[index]) + "\t-1";
    if (path.ends_with("/devices/active"))
        return machine.holders[index].toStdString();
    return std::nullopt;
}

std::optional<std::string> fakeReadLine(const std::string &path)
{
    systemCalls << QStringLiteral("read %1").arg(QString::fromStdString(path));
    return machineLine(path);
}

LineRereader fakeRereadLine(const std::string &path)
{
    systemCalls << QStringLiteral("open %1").arg(QString::fromStdString(path));
    return [path] {
        systemCalls << QStringLiteral("reread %1").arg(QString::fromStdString(path));
        return machineLine(path);
    };
}

int fakeOpenError(const std::string &path)
{
    const int index = portIndex(path, "/dev/parport");
    return index < 0 ? ENOENT : machine.openErrors[index];
}

std::optional<DeviceFileFacts> fakeDeviceFileFacts(const std::string &path)
{
    if (portIndex(path, "/dev/parport") < 0)
        return std::nullopt;
    return DeviceFileFacts{machine.group.toStdString(), machine.mode};
}

bool fakeIsRoot()
{
    return machine.root;
}

// Links in /dev to a port's device file, as udev rules or an administrator make them.
const std::map<std::string, std::string> kDeviceLinks{{"/dev/lpt1", "/dev/parport1"},
                                                      {"/dev/lpt9", "/dev/parport9"},
                                                      {"/dev/stdout", "/proc/self/fd/1"}};

std::optional<std::string> fakeResolvePath(const std::string &path)
{
    std::string resolved = std::filesystem::path(path).lexically_normal().string();
    if (const auto link = kDeviceLinks.find(resolved); link != kDeviceLinks.end())
        resolved = link->second;
    if (portIndex(resolved, "/dev/parport") < 0 && resolved != "/proc/self/fd/1")
        return std::nullopt;
    return resolved;
}

std::vector<FileUser> fakeProgramsUsing(const std::string &)
{
    return {};
}

const ParportSystem kFakeSystem{
    .listFolder = fakeListFolder,
    .readLine = fakeReadLine,
    .rereadLine = fakeRereadLine,
    .openError = fakeOpenError,
    .deviceFileFacts = fakeDeviceFileFacts,
    .isRoot = fakeIsRoot,
    .resolvePath = fakeResolvePath,
    .programsUsing = fakeProgramsUsing,
};

void log(const char *call, const parport *port)
{
    calls << QStringLiteral("%1 %2").arg(QLatin1String(call), QLatin1String(port->name));
}

int fakeFindPorts(parport_list *list, int)
{
    calls << QStringLiteral("find");
    if (library.findResult != E1284_OK)
        return library.findResult;
    list->portc = static_cast<int>(portList.size());
    list->portv = portList.data();
    return E1284_OK;
}

void fakeFreePorts(parport_list *)
{
    calls << QStringLiteral("free");
}

int fakeOpen(parport *port, int, int *)
{
    log("open", port);
    errno = library.openErrno;
    return library.openResult;
}

int fakeClose(parport *port)
{
    log("close", port);
    return E1284_OK;
}

int fakeClaim(parport *port)
{
    log("claim", port);
    if (library.claimResult == E1284_OK)
        claimed = port;
    return library.claimResult;
}

void fakeRelease(parport *port)
{
    log("release", port);
    claimed = nullptr;
}

// Like the library, reads fail on a port that is not claimed.
int readIfClaimed(parport *port, int value)
{
    return port == claimed ? value : E1284_INVALIDPORT;
}

int fakeReadData(parport *port)
{
    log("read data", port);
    return readIfClaimed(port, library.data);
}

int fakeReadStatus(parport *port)
{
    log("read status", port);
    return readIfClaimed(port, library.status);
}

const Ieee1284Api kFakeLibrary{
    .findPorts = fakeFindPorts,
    .freePorts = fakeFreePorts,
    .open = fakeOpen,
    .close = fakeClose,
    .claim = fakeClaim,
    .release = fakeRelease,
    .readData = fakeReadData,
    .readStatus = fakeReadStatus,
};

void install(const Machine &newMachine, const Library &newLibrary = {})
{
    machine = newMachine;
    library = newLibrary;
    names.clear();
    files.clear();
    ports.clear();
    portList.clear();
    claimed = nullptr;
    calls.clear();
    for (qsizetype i = 0; i < machine.bases.size(); ++i) {
        names.push_back("parport" + std::to_string(i));
        files.push_back(library.rawIo ? "" : "/dev/parport" + std::to_string(i));
    }
    for (qsizetype i = 0; i < machine.bases.size(); ++i)
        ports.push_back(parport{names[i].c_str(), machine.bases[i], 0, nullptr, files[i].c_str()});
    for (parport &port : ports)
        portList.push_back(&port);
}

std::optional<ParallelPort> survey(const Machine &setup, const Library &lib = {})
{
    install(setup, lib);
    return defaultParport(surveyParports(kFakeSystem));
}

QString text(const std::string &line)
{
    return QString::fromStdString(line);
}

using Access = ParallelPort::Access;
using namespace std::chrono_literals;

// A machine's port as the program finds it, and what it then says about it.
struct Situation
{
    Machine setup = {};
    std::optional<Access> access = {}; // none where no port is found
    QString detail = {};               // the holder, or the device file's group for NoPermission
    bool groupMayOpen = false;
    QStringList startLine = {}; // fragments of the line at start
    QString listLine = {};      // the line of --list-ports, where it is checked
    QStringList note = {};      // fragments of the German tooltip
};

} // namespace

Q_DECLARE_METATYPE(Machine)
Q_DECLARE_METATYPE(Library)
Q_DECLARE_METATYPE(Situation)

namespace {

// The situations a port can be in, for every test that sets one up.
void addPortSituations()
{
    QTest::addColumn<Situation>("situation");

    const QString every255 = "Bis dahin zeigt jede Abfrage 255.";
    QTest::newRow("no port") << Situation{
        .setup = {.bases = {}},
        .startLine = {"no parallel port found", "sudo modprobe parport_pc", "every read gives 255"},
        .note = {"Keine parallele Schnittstelle gefunden", "sudo modprobe parport_pc", every255}};
    QTest::newRow("ppdev") << Situation{
        .setup = {},
        .access = Access::Ppdev,
        .startLine = {"reading parport0 at 0x378 through /dev/parport0 (ppdev)"},
        .listLine = "parport0 0x378 /dev/parport0 readable through /dev/parport0 (ppdev)",
        .note = {"Liest parport0 (0x378) über /dev/parport0 (ppdev)."}};
    QTest::newRow("ppdev, root, preferred")
        << Situation{.setup = {.root = true},
                     .access = Access::Ppdev,
                     .startLine = {"reading parport0 at 0x378 through /dev/parport0 (ppdev)"},
                     .note = {"Liest parport0 (0x378) über /dev/parport0 (ppdev)."}};
    QTest::newRow("card elsewhere") << Situation{
        .setup = {.bases = {0xd010}},
        .access = Access::Ppdev,
        .startLine = {"reading parport0 at 0xd010"},
        .listLine = "parport0 0xd010 /dev/parport0 readable through /dev/parport0 (ppdev)",
        .note = {"Liest parport0 (0xd010) über /dev/parport0 (ppdev)."}};
    QTest::newRow("raw I/O as root") << Situation{
        .setup = {.openErrors = {ENOENT}, .root = true},
        .access = Access::RawIo,
        .startLine = {"reading parport0 at 0x378 by raw I/O as root", "sudo modprobe ppdev"},
        .listLine = "parport0 0x378 /dev/parport0 readable by raw I/O as root, past the kernel's "
                    "driver (sudo modprobe ppdev shares it properly)",
        .note = {"als root direkt", "am Kerneltreiber vorbei", "sudo modprobe ppdev"}};
    QTest::newRow("held by the printer driver") << Situation{
        .setup = {.holders = {"lp0"}},
        .access = Access::Held,
        .detail = "lp0",
        .startLine = {"whenever it is free", "held by lp0 (the printer driver lp)",
                      "reads give 255"},
        .listLine = "parport0 0x378 /dev/parport0 not readable now: it is held by lp0 (the "
                    "printer driver lp)",
        .note = {"sobald sie frei ist", "lp0 (dem Druckertreiber lp)"}};
    QTest::newRow("held by a program") << Situation{
        .setup = {.holders = {"ppdev0"}},
        .access = Access::Held,
        .detail = "ppdev0",
        .startLine = {"held by ppdev0 (a program using /dev/parport0)"},
        .listLine = "parport0 0x378 /dev/parport0 not readable now: it is held by ppdev0 (a "
                    "program using /dev/parport0)",
        .note = {"sobald sie frei ist", "ppdev0 (einem Programm über /dev/parport0)"}};
    QTest::newRow("no ppdev") << Situation{
        .setup = {.openErrors = {ENOENT}},
        .access = Access::NoPpdev,
        .startLine = {"cannot read parport0 at 0x378", "ppdev driver is not loaded",
                      "sudo modprobe ppdev", "every read gives 255"},
        .listLine = "parport0 0x378 /dev/parport0 not readable: /dev/parport0 is missing, as the "
                    "ppdev driver is not loaded (sudo modprobe ppdev)",
        .note = {"Treiber ppdev nicht geladen", "sudo modprobe ppdev", every255}};
    QTest::newRow("stale device file") << Situation{.setup = {.openErrors = {ENXIO}},
                                                    .access = Access::NoPpdev,
                                                    .startLine = {"ppdev driver is not loaded"},
                                                    .note = {"Treiber ppdev nicht geladen"}};
    QTest::newRow("outside the group") << Situation{
        .setup = {.openErrors = {EACCES}, .group = "lp"},
        .access = Access::NoPermission,
        .detail = "lp",
        .groupMayOpen = true,
        .startLine = {"no access to /dev/parport0, which belongs to group lp",
                      "sudo usermod -aG lp $USER, then log in again"},
        .listLine = "parport0 0x378 /dev/parport0 not readable: no access to /dev/parport0, "
                    "which belongs to group lp (sudo usermod -aG lp $USER, then log in again)",
        .note = {"Kein Zugriff auf /dev/parport0 (Gruppe lp)",
                 "sudo usermod -aG lp $USER, danach ab- und wieder anmelden", every255}};
    QTest::newRow("another group, named from the file")
        << Situation{.setup = {.openErrors = {EACCES}, .group = "dialout"},
                     .access = Access::NoPermission,
                     .detail = "dialout",
                     .groupMayOpen = true,
                     .startLine = {"group dialout", "sudo usermod -aG dialout $USER"},
                     .note = {"(Gruppe dialout)", "sudo usermod -aG dialout $USER"}};
    QTest::newRow("only its owner may open it")
        << Situation{.setup = {.openErrors = {EACCES}, .group = "root", .mode = S_IFCHR | 0600},
                     .access = Access::NoPermission,
                     .detail = "root",
                     .startLine = {"no access to /dev/parport0 (group root)", "udev rule"},
                     .note = {"(Gruppe root)", "udev-Regel", every255}};
    QTest::newRow("other error") << Situation{
        .setup = {.openErrors = {EIO}},
        .access = Access::CannotOpen,
        .startLine = {"cannot read parport0 at 0x378: /dev/parport0: Input/output error"},
        .note = {"/dev/parport0", "Input/output error"}};
}

} // namespace

class TestIeee1284PortReader : public QObject
{
    Q_OBJECT

private slots:
    void findsWhyAPortCanOrCannotBeRead_data();
    void findsWhyAPortCanOrCannotBeRead();
    void listsPortsInTheKernelsOrder();
    void saysTheCauseAndItsFix_data();
    void saysTheCauseAndItsFix();
    void choosesThePort_data();
    void choosesThePort();
    void holdsThePortOnlyWhileReading();
    void neverClaimsAPortAnotherHolds();
    void aReadAsksOnlyWhoHoldsThePort();
    void waitsWithTheFirstListingWhileAPortIsHeld();
    void takesTurnsWithOtherCopies();
    void waitsForTheTurnOfAnotherCopyToEnd();
    void leavesTheKernelsWaitListAfterAClaimGivesUp();
    void readsOnlyWithAccess_data();
    void readsOnlyWithAccess();
    void reportsTheErrnoOfTheLibrarysOpen();
    void readsTheDataAndStatusRegistersOnly_data();
    void readsTheDataAndStatusRegistersOnly();
};

void TestIeee1284PortReader::findsWhyAPortCanOrCannotBeRead_data()
{
    addPortSituations();
}

void TestIeee1284PortReader::findsWhyAPortCanOrCannotBeRead()
{
    QFETCH(Situation, situation);

    const std::optional<ParallelPort> port = survey(situation.setup);

    QCOMPARE(port.has_value(), situation.access.has_value());
    if (!port)
        return;
    QCOMPARE(port->access, *situation.access);
    QCOMPARE(port->name, "parport0");
    QCOMPARE(port->deviceFile, "/dev/parport0");
    QCOMPARE(port->base, situation.setup.bases.first());
    if (port->access == Access::Held)
        QCOMPARE(text(port->holder), situation.detail);
    if (port->access == Access::NoPermission) {
        QCOMPARE(text(port->group), situation.detail);
        QCOMPARE(port->groupMayOpen, situation.groupMayOpen);
    }
}

void TestIeee1284PortReader::listsPortsInTheKernelsOrder()
{
    QList<unsigned long> bases;
    for (int i = 0; i < 11; ++i)
        bases << 0xd000 + 0x10 * i;
    install(Machine{
        .bases = bases, .openErrors = QList<int>(11, 0), .holders = QList<QString>(11, "none")});

    const std::vector<ParallelPort> found = surveyParports(kFakeSystem);

    QCOMPARE(found.size(), 11u);
    QCOMPARE(found[2].name, "parport2");
    QCOMPARE(found[10].name, "parport10");
    QCOMPARE(found[10].base, 0xd0a0ul);
}

void TestIeee1284PortReader::saysTheCauseAndItsFix_data()
{
    addPortSituations();
}

// On standard error at start and in --list-ports in English, in the tooltip in German.
void TestIeee1284PortReader::saysTheCauseAndItsFix()
{
    QFETCH(Situation, situation);

    const std::optional<ParallelPort> port = survey(situation.setup);
    const PortDiagnosis diagnosis = diagnosePort(port);
    const QString line = text(diagnosis.line);
    const QString note = text(diagnosis.toolTip);

    QVERIFY2(line.startsWith("portlampen: "), qPrintable(line));
    QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, qPrintable(line));
    for (const QString &fragment : situation.startLine)
        QVERIFY2(line.contains(fragment), qPrintable(fragment + " missing in: " + line));
    if (!situation.listLine.isEmpty())
        QCOMPARE(text(listLine(*port)), situation.listLine + "\n");
    for (const QString &fragment : situation.note)
        QVERIFY2(note.contains(fragment), qPrintable(fragment + " missing in: " + note));
}

void TestIeee1284PortReader::choosesThePort_data()
{
    QTest::addColumn<QList<unsigned long>>("bases");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("chosen");

    const QList<unsigned long> two{0xd010, 0x378};
    QTest::newRow("default: 0x378 listed first") << QList<unsigned long>{0x378, 0x278} << ""
                                                 << "parport0";
    QTest::newRow("default: 0x378 after a card") << two << ""
                                                 << "parport1";
    QTest::newRow("default: no 0x378, first listed") << QList<unsigned long>{0xd010, 0x278} << ""
                                                     << "parport0";
    QTest::newRow("default: no ports") << QList<unsigned long>{} << ""
                                       << "";
    QTest::newRow("by name") << two << "parport0"
                             << "parport0";
    QTest::newRow("by device file") << two << "/dev/parport0"
                                    << "parport0";
    QTest::newRow("by hex address") << two << "0xd010"
                                    << "parport0";
    QTest::newRow("by upper-case hex address") << two << "0XD010"
                                               << "parport0";
    QTest::newRow("by decimal address") << two << "888"
                                        << "parport1";
    QTest::newRow("decimal with a leading zero") << two << "0888"
                                                 << "parport1";
    QTest::newRow("unknown name") << two << "parport2"
                                  << "";
    QTest::newRow("unknown address") << two << "0x278"
                                     << "";
    QTest::newRow("address with trailing text") << two << "888x"
                                                << "";
    QTest::newRow("bare 0x") << two << "0x"
                             << "";
    QTest::newRow("negative address") << two << "-888"
                                      << "";
    QTest::newRow("by a link to the device file") << two << "/dev/lpt1"
                                                  << "parport1";
    QTest::newRow("by a path through /dev/.") << two << "/dev/./parport1"
                                              << "parport1";
    QTest::newRow("by a path through ..") << two << "/dev/../dev//parport0"
                                          << "parport0";
    QTest::newRow("a link to no port's file") << two << "/dev/lpt9"
                                              << "";
    QTest::newRow("a link to another file") << two << "/dev/stdout"
                                            << "";
    QTest::newRow("a relative path that leads nowhere") << two << "./parport9"
                                                        << "";
    QTest::newRow("blank before an address") << two << " 888"
                                             << "";
    QTest::newRow("blank after an address") << two << "888 "
                                            << "";
    QTest::newRow("blank after 0x") << two << "0x 378"
                                    << "";
    QTest::newRow("0x twice") << two << "0x0x378"
                              << "";
    QTest::newRow("sign after 0x") << two << "0x+378"
                                   << "";
    QTest::newRow("plus sign") << two << "+888"
                               << "";
    QTest::newRow("address past the largest number") << two << "888888888888888888888888"
                                                     << "";
}

void TestIeee1284PortReader::choosesThePort()
{
    QFETCH(QList<unsigned long>, bases);
    QFETCH(QString, wanted);
    QFETCH(QString, chosen);
    install(Machine{.bases = bases});
    const std::vector<ParallelPort> found = surveyParports(kFakeSystem);

    const std::optional<ParallelPort> port =
        wanted.isEmpty() ? defaultParport(found)
                         : findParport(found, wanted.toStdString(), kFakeSystem);

    QCOMPARE(port ? text(port->name) : QString(), chosen);
    if (!wanted.isEmpty() && chosen.isEmpty()) {
        const QString line = text(unknownPortLine(wanted.toStdString(), found));
        QCOMPARE(line, "portlampen: no parallel port " + wanted +
                           "; there are: parport0 (0xd010, /dev/parport0) parport1 (0x378, "
                           "/dev/parport1)\n");
    }
}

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

// Another copy's turn (its lock on the device file) keeps even the start-up listing away.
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

void TestIeee1284PortReader::waitsWithTheFirstListingWhileAPortIsHeld()
{
    // The library's first listing claims the first port it can open, whichever is chosen.
    Ieee1284PortReader reader(
        survey(Machine{.bases = {0x278, 0x378}, .holders = {"ppdev0", "none"}},
               Library{.status = 0x78}),
        kFakeLibrary, kFakeSystem);
    QCOMPARE(reader.chosenPort()->name, "parport1");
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

void TestIeee1284PortReader::reportsTheErrnoOfTheLibrarysOpen()
{
    Ieee1284PortReader reader(
        survey(Machine{}, Library{.openResult = E1284_INIT, .openErrno = EBUSY}), kFakeLibrary,
        kFakeSystem);

    QCOMPARE(reader.chosenPort()->access, Access::CannotOpen);
    QCOMPARE(reader.chosenPort()->error, EBUSY);
    QVERIFY(text(diagnosePort(reader.chosenPort()).line).contains("Device or resource busy"));
    calls.clear();
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::NoAccess));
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

QTEST_APPLESS_MAIN(TestIeee1284PortReader)

#include "tst_ieee1284_port_reader.moc"
