#pragma once

// A machine's parallel ports as /proc and /dev show them, and libieee1284 over them, behind the
// seams the port layer reads through; and the situations a port can be in, for every test that
// sets one up.
#include "platform/port/ieee1284_api.h"
#include "platform/port/parallel_port.h"
#include "platform/port/parport_system.h"
#include "platform/port/port_choice.h"

#include <ieee1284.h>

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

// A machine as /proc and /dev show it. Port n is parport<n> at its base address, with
// /dev/parport<n>; what opening that file gives and who holds the port are per port.
struct Machine
{
    QList<unsigned long> bases{0x378};
    QList<int> irqs{7, 7}; // /proc's irq of each port, -1 for none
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
    int clearIrqResult = E1284_OK;
    bool rawIo = false; // lists the ports without device files, as without ppdev
    int data = 0;
    int status = 0;
};

// Function pointers carry no state, so the fakes live at file scope.
inline Machine machine;
inline Library library;
inline std::vector<std::string> names;
inline std::vector<std::string> files;
inline std::vector<parport> ports;
inline std::vector<parport *> portList;
inline parport *claimed = nullptr;
inline QStringList calls;

inline const std::string kProc = "/proc/sys/dev/parport/";

inline int portIndex(const std::string &path, const std::string &prefix)
{
    if (!path.starts_with(prefix))
        return -1;
    const int index = std::atoi(path.c_str() + prefix.size());
    return index < machine.bases.size() ? index : -1;
}

inline std::vector<std::string> fakeListFolder(const std::string &path)
{
    if (path != kProc)
        return {};
    // The kernel's own entry and an unsorted order, as readdir gives.
    std::vector<std::string> entries{"default"};
    for (int i = int(machine.bases.size()) - 1; i >= 0; --i)
        entries.push_back("parport" + std::to_string(i));
    return entries;
}

// What the reader asked the fake system, by the files it named.
inline QStringList systemCalls;

inline std::optional<std::string> machineLine(const std::string &path)
{
    const int index = portIndex(path, kProc + "parport");
    if (index < 0)
        return std::nullopt;
    if (path.ends_with("/base-addr"))
        return std::to_string(machine.bases[index]) + "\t-1";
    if (path.ends_with("/devices/active"))
        return machine.holders[index].toStdString();
    if (path.ends_with("/irq"))
        return std::to_string(machine.irqs[index]);
    return std::nullopt;
}

inline std::optional<std::string> fakeReadLine(const std::string &path)
{
    systemCalls << QStringLiteral("read %1").arg(QString::fromStdString(path));
    return machineLine(path);
}

inline LineRereader fakeRereadLine(const std::string &path)
{
    systemCalls << QStringLiteral("open %1").arg(QString::fromStdString(path));
    return [path] {
        systemCalls << QStringLiteral("reread %1").arg(QString::fromStdString(path));
        return machineLine(path);
    };
}

inline int fakeOpenError(const std::string &path)
{
    const int index = portIndex(path, "/dev/parport");
    return index < 0 ? ENOENT : machine.openErrors[index];
}

inline std::optional<DeviceFileFacts> fakeDeviceFileFacts(const std::string &path)
{
    if (portIndex(path, "/dev/parport") < 0)
        return std::nullopt;
    return DeviceFileFacts{machine.group.toStdString(), machine.mode};
}

inline bool fakeIsRoot()
{
    return machine.root;
}

// Links in /dev to a port's device file, as udev rules or an administrator make them.
inline const std::map<std::string, std::string> kDeviceLinks{{"/dev/lpt1", "/dev/parport1"},
                                                             {"/dev/lpt9", "/dev/parport9"},
                                                             {"/dev/stdout", "/proc/self/fd/1"}};

inline std::optional<std::string> fakeResolvePath(const std::string &path)
{
    std::string resolved = std::filesystem::path(path).lexically_normal().string();
    if (const auto link = kDeviceLinks.find(resolved); link != kDeviceLinks.end())
        resolved = link->second;
    if (portIndex(resolved, "/dev/parport") < 0 && resolved != "/proc/self/fd/1")
        return std::nullopt;
    return resolved;
}

inline std::vector<FileUser> fakeProgramsUsing(const std::string &)
{
    return {};
}

inline const ParportSystem kFakeSystem{
    .listFolder = fakeListFolder,
    .readLine = fakeReadLine,
    .rereadLine = fakeRereadLine,
    .openError = fakeOpenError,
    .deviceFileFacts = fakeDeviceFileFacts,
    .isRoot = fakeIsRoot,
    .resolvePath = fakeResolvePath,
    .programsUsing = fakeProgramsUsing,
};

// The ports' interrupt as ppdev passes it on: a descriptor of the fake's own, readable once the
// test has raised interrupts and until the library's clear takes their count. As the kernel
// counts them only for the program that holds the port, a claim finds none from before it.
inline int interruptDescriptor()
{
    static const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return descriptor;
}

inline std::uint64_t takeRaised()
{
    std::uint64_t count = 0;
    return ::read(interruptDescriptor(), &count, sizeof count) == sizeof count ? count : 0;
}

// As the port's hardware does, on ACK's edge.
inline void raiseAckInterrupts(std::uint64_t count = 1)
{
    [[maybe_unused]] const ssize_t written = ::write(interruptDescriptor(), &count, sizeof count);
}

inline void logCall(const char *call, const parport *port)
{
    calls << QStringLiteral("%1 %2").arg(QLatin1String(call), QLatin1String(port->name));
}

inline int fakeFindPorts(parport_list *list, int)
{
    calls << QStringLiteral("find");
    if (library.findResult != E1284_OK)
        return library.findResult;
    list->portc = static_cast<int>(portList.size());
    list->portv = portList.data();
    return E1284_OK;
}

inline void fakeFreePorts(parport_list *)
{
    calls << QStringLiteral("free");
}

inline int fakeOpen(parport *port, int, int *)
{
    logCall("open", port);
    errno = library.openErrno;
    return library.openResult;
}

inline int fakeClose(parport *port)
{
    logCall("close", port);
    return E1284_OK;
}

inline int fakeClaim(parport *port)
{
    logCall("claim", port);
    if (library.claimResult == E1284_OK) {
        claimed = port;
        takeRaised();
    }
    return library.claimResult;
}

inline void fakeRelease(parport *port)
{
    logCall("release", port);
    claimed = nullptr;
}

// Like the library, reads fail on a port that is not claimed.
inline int readIfClaimed(parport *port, int value)
{
    return port == claimed ? value : E1284_INVALIDPORT;
}

inline int fakeReadData(parport *port)
{
    logCall("read data", port);
    return readIfClaimed(port, library.data);
}

inline int fakeReadStatus(parport *port)
{
    logCall("read status", port);
    return readIfClaimed(port, library.status);
}

// Raw I/O, like the library's, has no descriptor to give.
inline int fakeIrqDescriptor(parport *port)
{
    logCall("irq descriptor", port);
    return library.rawIo ? E1284_NOTAVAIL : interruptDescriptor();
}

// Like the library, only on a claimed port.
inline int fakeClearIrq(parport *port, unsigned int *count)
{
    logCall("clear irq", port);
    if (port != claimed)
        return E1284_INVALIDPORT;
    if (library.clearIrqResult != E1284_OK)
        return library.clearIrqResult;
    *count = static_cast<unsigned int>(takeRaised());
    return E1284_OK;
}

inline const Ieee1284Api kFakeLibrary{
    .findPorts = fakeFindPorts,
    .freePorts = fakeFreePorts,
    .open = fakeOpen,
    .close = fakeClose,
    .claim = fakeClaim,
    .release = fakeRelease,
    .readData = fakeReadData,
    .readStatus = fakeReadStatus,
    .irqDescriptor = fakeIrqDescriptor,
    .clearIrq = fakeClearIrq,
};

inline void install(const Machine &newMachine, const Library &newLibrary = {})
{
    machine = newMachine;
    library = newLibrary;
    names.clear();
    files.clear();
    ports.clear();
    portList.clear();
    claimed = nullptr;
    calls.clear();
    takeRaised();
    for (qsizetype i = 0; i < machine.bases.size(); ++i) {
        names.push_back("parport" + std::to_string(i));
        files.push_back(library.rawIo ? "" : "/dev/parport" + std::to_string(i));
    }
    for (qsizetype i = 0; i < machine.bases.size(); ++i)
        ports.push_back(parport{names[i].c_str(), machine.bases[i], 0, nullptr, files[i].c_str()});
    for (parport &port : ports)
        portList.push_back(&port);
}

inline std::optional<ParallelPort> survey(const Machine &setup, const Library &lib = {})
{
    install(setup, lib);
    return defaultParport(surveyParports(kFakeSystem));
}

inline QString text(const std::string &line)
{
    return QString::fromStdString(line);
}

using Access = ParallelPort::Access;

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

Q_DECLARE_METATYPE(Machine)
Q_DECLARE_METATYPE(Library)
Q_DECLARE_METATYPE(Situation)

// The situations a port can be in, for every test that sets one up.
inline void addPortSituations()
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
        .listLine = "parport0 0x378 /dev/parport0 irq=7 readable through /dev/parport0 (ppdev)",
        .note = {"Liest parport0 (0x378) über /dev/parport0 (ppdev)."}};
    QTest::newRow("ppdev, no interrupt") << Situation{
        .setup = {.irqs = {-1}},
        .access = Access::Ppdev,
        .startLine = {"reading parport0 at 0x378 through /dev/parport0 (ppdev)"},
        .listLine = "parport0 0x378 /dev/parport0 irq=none readable through /dev/parport0 (ppdev)",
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
        .listLine = "parport0 0xd010 /dev/parport0 irq=7 readable through /dev/parport0 (ppdev)",
        .note = {"Liest parport0 (0xd010) über /dev/parport0 (ppdev)."}};
    QTest::newRow("raw I/O as root") << Situation{
        .setup = {.openErrors = {ENOENT}, .root = true},
        .access = Access::RawIo,
        .startLine = {"reading parport0 at 0x378 by raw I/O as root", "sudo modprobe ppdev"},
        .listLine =
            "parport0 0x378 /dev/parport0 irq=7 readable by raw I/O as root, past the kernel's "
            "driver (sudo modprobe ppdev shares it properly)",
        .note = {"als root direkt", "am Kerneltreiber vorbei", "sudo modprobe ppdev"}};
    QTest::newRow("held by the printer driver") << Situation{
        .setup = {.holders = {"lp0"}},
        .access = Access::Held,
        .detail = "lp0",
        .startLine = {"whenever it is free", "held by lp0 (the printer driver lp)",
                      "reads give 255"},
        .listLine = "parport0 0x378 /dev/parport0 irq=7 not readable now: it is held by lp0 (the "
                    "printer driver lp)",
        .note = {"sobald sie frei ist", "lp0 (dem Druckertreiber lp)"}};
    QTest::newRow("held by a program") << Situation{
        .setup = {.holders = {"ppdev0"}},
        .access = Access::Held,
        .detail = "ppdev0",
        .startLine = {"held by ppdev0 (a program using /dev/parport0)"},
        .listLine = "parport0 0x378 /dev/parport0 irq=7 not readable now: it is held by ppdev0 (a "
                    "program using /dev/parport0)",
        .note = {"sobald sie frei ist", "ppdev0 (einem Programm über /dev/parport0)"}};
    QTest::newRow("no ppdev") << Situation{
        .setup = {.openErrors = {ENOENT}},
        .access = Access::NoPpdev,
        .startLine = {"cannot read parport0 at 0x378", "ppdev driver is not loaded",
                      "sudo modprobe ppdev", "every read gives 255"},
        .listLine =
            "parport0 0x378 /dev/parport0 irq=7 not readable: /dev/parport0 is missing, as the "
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
        .listLine = "parport0 0x378 /dev/parport0 irq=7 not readable: no access to /dev/parport0, "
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
