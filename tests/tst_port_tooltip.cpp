#include "blocking_port_reader.h"
#include "port_diagnosis.h"
#include "port_reader_thread.h"
#include "port_stall_report.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <optional>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// parport0 at 0x378, read through ppdev.
std::optional<ParallelPort> readThroughPpdev()
{
    ParallelPort status;
    status.name = "parport0";
    status.base = 0x378;
    status.deviceFile = "/dev/parport0";
    status.access = ParallelPort::Access::Ppdev;
    return status;
}

// A machine where ppdev0 holds parport0 and another program has its device file open.
std::optional<std::string> heldByPpdev(const std::string &path)
{
    return path.ends_with("/devices/active") ? std::optional<std::string>("ppdev0") : std::nullopt;
}

std::vector<std::string> claimPortUsesIt(const std::string &)
{
    return {"claim_port, pid 812"};
}

const ParportSystem kStuckMachine{.listFolder = nullptr,
                                  .readLine = heldByPpdev,
                                  .openError = nullptr,
                                  .deviceFileFacts = nullptr,
                                  .isRoot = nullptr,
                                  .resolvePath = nullptr,
                                  .programsUsing = claimPortUsesIt};

} // namespace

class TestPortTooltip : public QObject
{
    Q_OBJECT

private slots:
    void saysWhenAReadHangsAndWhenItComesBack();
};

void TestPortTooltip::saysWhenAReadHangsAndWhenItComesBack()
{
    auto gate = std::make_shared<PortGate>();
    PortReaderThread reader([gate] { return std::make_unique<BlockingPortReader>(gate); }, 20ms);
    const auto status = readThroughPpdev();
    std::ostringstream errors;
    const PortStallReport::Timing timing{.stuckAfter = 200ms, .lookInterval = 10ms};
    PortStallReport report(reader, status, errors, kStuckMachine, timing);
    QSignalSpy notes(&report, &PortStallReport::noteChanged);
    std::chrono::steady_clock::duration busyWhenSaid{};
    connect(&report, &PortStallReport::noteChanged, this, [&] { busyWhenSaid = reader.busyFor(); });

    gate->setShut(true);
    QCOMPARE(reader.readPortByte(889), 255);
    QTRY_VERIFY(!errors.str().empty());
    // Not before the read has hung for as long as it takes.
    QVERIFY(busyWhenSaid >= timing.stuckAfter);
    const QString line = QString::fromStdString(errors.str());
    for (const QString fragment :
         {"portlampen: a read of parport0 at 0x378 has hung in the kernel",
          "another program waits in a claim of /dev/parport0", "ending that program frees both",
          "/dev/parport0 is open in: claim_port, pid 812", "the port is held by ppdev0",
          "until then reads give 255"})
        QVERIFY2(line.contains(fragment), qPrintable(fragment + " missing in: " + line));
    QCOMPARE(line.count('\n'), 1);
    QCOMPARE(notes.size(), 1);
    const QString tip = notes.at(0).at(0).toString();
    for (const QString fragment :
         {"hängt seit über einer Sekunde im Kernel", "Abhilfe: das andere Programm beenden",
          "Geöffnet haben /dev/parport0: claim_port, pid 812.", "Belegt hält sie ppdev0.",
          "Bis dahin zeigt jede Abfrage 255."})
        QVERIFY2(tip.contains(fragment), qPrintable(fragment + " missing in: " + tip));

    // One line while it hangs, however often it is looked at: once the read has hung for a few
    // intervals more, the looks due by then have come.
    const auto later = busyWhenSaid + 5 * timing.lookInterval;
    QTRY_VERIFY(reader.busyFor() >= later);
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromStdString(errors.str()), line);
    QCOMPARE(notes.size(), 1);

    // One more when reads come back, and the tooltip as at start.
    gate->setShut(false);
    QTRY_COMPARE(QString::fromStdString(errors.str()),
                 line + "portlampen: reads of parport0 at 0x378 come back again\n");
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(1).at(0).toString(), QString::fromStdString(diagnosePort(status).toolTip));
}

QTEST_MAIN(TestPortTooltip)

#include "tst_port_tooltip.moc"
