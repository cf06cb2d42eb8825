#include "platform/port/port_diagnosis.h"
#include "platform/port/port_reader_thread.h"
#include "sources/port_stall_report.h"
#include "tests/support/blocking_port_reader.h"
#include "vocabulary/lpt1.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <sstream>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::vector<FileUser>)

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

std::vector<FileUser> claimPortUsesIt(const std::string &)
{
    return {{.pid = 812, .name = "claim_port", .waitsInClaim = true}};
}

const ParportSystem kStuckMachine{.listFolder = nullptr,
                                  .readLine = heldByPpdev,
                                  .rereadLine = nullptr,
                                  .openError = nullptr,
                                  .deviceFileFacts = nullptr,
                                  .isRoot = nullptr,
                                  .resolvePath = nullptr,
                                  .programsUsing = claimPortUsesIt};

// A machine whose programs a test changes as it goes: who has /dev/parport0 open, and the
// device that /proc names as the port's holder.
std::vector<FileUser> openers;
std::string holderNow = "ppdev0";

std::optional<std::string> currentHolder(const std::string &path)
{
    return path.ends_with("/devices/active") ? std::optional<std::string>(holderNow) : std::nullopt;
}

std::vector<FileUser> currentOpeners(const std::string &)
{
    return openers;
}

bool asRoot = false;

bool currentlyRoot()
{
    return asRoot;
}

const ParportSystem kChangingMachine{.listFolder = nullptr,
                                     .readLine = currentHolder,
                                     .rereadLine = nullptr,
                                     .openError = nullptr,
                                     .deviceFileFacts = nullptr,
                                     .isRoot = currentlyRoot,
                                     .resolvePath = nullptr,
                                     .programsUsing = currentOpeners};

FileUser claimer(int pid, const std::string &name = "claim_port")
{
    return {.pid = pid, .name = name, .waitsInClaim = true};
}

FileUser copyOfPortlampen(int pid, std::optional<bool> waitsInClaim)
{
    return {.pid = pid, .name = "portlampen", .sameProgram = true, .waitsInClaim = waitsInClaim};
}

int lineCount(const std::ostringstream &errors)
{
    const std::string text = errors.str();
    return int(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

class TestPortTooltip : public QObject
{
    Q_OBJECT

private slots:
    void saysWhenAReadHangsAndWhenItComesBack();
    void namesOnlyWhatIsInTheWayOfAHungRead_data();
    void namesOnlyWhatIsInTheWayOfAHungRead();
    void followsWhoIsInTheWayWhileAReadHangs();
    void rootSeesEveryProgram_data();
    void rootSeesEveryProgram();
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
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::NoAnswerInTime));
    QTRY_VERIFY(!errors.str().empty());
    // Not before the read has hung for as long as it takes.
    QVERIFY(busyWhenSaid >= timing.stuckAfter);
    const QString line = QString::fromStdString(errors.str());
    for (const QString fragment :
         {"portlampen: a read of parport0 at 0x378 has hung in the kernel",
          "another program waits in a claim of /dev/parport0", "ending that program frees both",
          "waiting in that claim: claim_port (pid 812)", "the port is held by ppdev0",
          "until then reads give 255"})
        QVERIFY2(line.contains(fragment), qPrintable(fragment + " missing in: " + line));
    QCOMPARE(line.count('\n'), 1);
    QCOMPARE(notes.size(), 1);
    const QString tip = notes.at(0).at(0).toString();
    for (const QString fragment :
         {"hängt seit über einer Sekunde im Kernel", "Abhilfe: claim_port (PID 812) beenden",
          "Es wartet: claim_port (PID 812).", "Belegt hält sie ppdev0.",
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

void TestPortTooltip::namesOnlyWhatIsInTheWayOfAHungRead_data()
{
    QTest::addColumn<std::vector<FileUser>>("users");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QStringList>("inLine");
    QTest::addColumn<QStringList>("notInLine");
    QTest::addColumn<QStringList>("inTip");

    QTest::newRow("a claim, and a copy of portlampen beside it")
        << std::vector<FileUser>{copyOfPortlampen(901, false), claimer(812)} << "ppdev0"
        << QStringList{"ending that program frees both (waiting in that claim: claim_port (pid "
                       "812); the port is held by ppdev0; another copy of portlampen, pid 901, "
                       "has /dev/parport0 open too and is not the cause); until then"}
        << QStringList{}
        << QStringList{"Abhilfe: claim_port (PID 812) beenden (Strg+C in seinem Terminal oder "
                       "kill 812); dann laufen beide weiter.",
                       "Es wartet: claim_port (PID 812).\nBelegt hält sie ppdev0.\nAuch eine "
                       "andere Kopie von portlampen hat /dev/parport0 geöffnet (PID 901); sie ist "
                       "nicht die Ursache.\nBis dahin"};
    // Another user's claim: this user sees the other copy only, which holds the port just for
    // its reads and waits behind that claim as well.
    QTest::newRow("a claim this user cannot see, and a copy")
        << std::vector<FileUser>{copyOfPortlampen(901, std::nullopt)} << "ppdev0"
        << QStringList{"(which program waits cannot be seen from this user; the port is held by "
                       "ppdev0; another copy of portlampen, pid 901, has /dev/parport0 open too "
                       "and is not the cause)"}
        << QStringList{"is open in", "portlampen (pid"}
        << QStringList{"Abhilfe: das andere Programm beenden (Strg+C)",
                       "Welches Programm wartet, kann dieser Benutzer nicht sehen.\n"};
    QTest::newRow("a program whose threads this user may not look into")
        << std::vector<FileUser>{{.pid = 812, .name = "claim_port", .waitsInClaim = std::nullopt}}
        << "ppdev0"
        << QStringList{"(which program waits cannot be seen from this user; /dev/parport0 is open "
                       "in claim_port (pid 812); the port is held by ppdev0)"}
        << QStringList{"waiting in that claim"}
        << QStringList{"Welches Programm wartet, kann dieser Benutzer nicht sehen; geöffnet hat "
                       "/dev/parport0: claim_port (PID 812)."};
    QTest::newRow("a program that has it open and does not claim")
        << std::vector<FileUser>{{.pid = 700, .name = "monitor", .waitsInClaim = false}} << "none"
        << QStringList{"(which program waits cannot be seen from this user; nobody holds the "
                       "port)"}
        << QStringList{"monitor"} << QStringList{"Belegt hält sie niemand."};
    QTest::newRow("two claims and two copies")
        << std::vector<FileUser>{copyOfPortlampen(905, false), claimer(813, "poll_tool"),
                                 claimer(812), copyOfPortlampen(901, false)}
        << "ppdev0"
        << QStringList{"waiting in that claim: claim_port (pid 812), poll_tool (pid 813);",
                       "other copies of portlampen, pids 901, 905, have /dev/parport0 open too "
                       "and are not the cause"}
        << QStringList{}
        << QStringList{"Es warten: claim_port (PID 812), poll_tool (PID 813).", "kill 812 813)",
                       "Auch andere Kopien von portlampen haben /dev/parport0 geöffnet (PID 901, "
                       "905); sie sind nicht die Ursache."};
    QTest::newRow("a copy of portlampen that waits in a claim")
        << std::vector<FileUser>{copyOfPortlampen(901, true)} << "ppdev0"
        << QStringList{"waiting in that claim: portlampen (pid 901);"}
        << QStringList{"not the cause"} << QStringList{"Es wartet: portlampen (PID 901)."};
}

void TestPortTooltip::namesOnlyWhatIsInTheWayOfAHungRead()
{
    QFETCH(std::vector<FileUser>, users);
    QFETCH(QString, holder);
    QFETCH(QStringList, inLine);
    QFETCH(QStringList, notInLine);
    QFETCH(QStringList, inTip);
    openers = users;
    holderNow = holder.toStdString();

    const StuckReadDiagnosis stuck = diagnoseStuckRead(readThroughPpdev(), kChangingMachine);

    const QString line = QString::fromStdString(stuck.line);
    const QString tip = QString::fromStdString(stuck.toolTip);
    for (const QString &fragment : inLine)
        QVERIFY2(line.contains(fragment), qPrintable(fragment + " missing in: " + line));
    for (const QString &fragment : notInLine)
        QVERIFY2(!line.contains(fragment), qPrintable(fragment + " named in: " + line));
    for (const QString &fragment : inTip)
        QVERIFY2(tip.contains(fragment), qPrintable(fragment + " missing in: " + tip));
}

// While the read hangs, programs end and others start to wait: the tooltip follows them, and
// standard error gets a line only for a program in a claim that it has not named yet.
void TestPortTooltip::followsWhoIsInTheWayWhileAReadHangs()
{
    openers = {claimer(812), copyOfPortlampen(901, false)};
    holderNow = "ppdev0";
    auto gate = std::make_shared<PortGate>();
    PortReaderThread reader([gate] { return std::make_unique<BlockingPortReader>(gate); }, 20ms);
    const auto status = readThroughPpdev();
    std::ostringstream errors;
    PortStallReport report(reader, status, errors, kChangingMachine);
    QSignalSpy notes(&report, &PortStallReport::noteChanged);
    const auto lastNote = [&] { return notes.last().at(0).toString(); };

    gate->setShut(true);
    QCOMPARE(reader.read(StatusPort), PortReading(NoReading::NoAnswerInTime));
    QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 1, 3000);
    QVERIFY(lastNote().contains("claim_port (PID 812)"));
    QVERIFY(lastNote().contains("(PID 901)"));
    QCOMPARE(lineCount(errors), 1);

    // The other copy ends: the tooltip no longer names it.
    openers = {claimer(812)};
    QTRY_COMPARE(notes.size(), 2);
    QVERIFY2(!lastNote().contains("901"), qPrintable(lastNote()));
    QCOMPARE(lineCount(errors), 1);

    // The named program is ended and another one waits in a claim now: one more line names it.
    openers = {claimer(813, "poll_tool")};
    QTRY_COMPARE(lineCount(errors), 2);
    const QString second = QString::fromStdString(errors.str()).section('\n', 1, 1);
    QVERIFY2(second.contains("waiting in that claim: poll_tool (pid 813);"), qPrintable(second));
    QVERIFY2(!second.contains("812"), qPrintable(second));
    QCOMPARE(notes.size(), 3);
    QVERIFY(lastNote().contains("Es wartet: poll_tool (PID 813)."));

    // Nothing that waits can be seen any more: the tooltip says so, standard error does not.
    openers = {};
    QTRY_COMPARE(notes.size(), 4);
    QVERIFY(lastNote().contains("Welches Programm wartet, kann dieser Benutzer nicht sehen."));
    QCOMPARE(lineCount(errors), 2);

    gate->setShut(false);
    QTRY_COMPARE(lineCount(errors), 3);
    QVERIFY(errors.str().ends_with("portlampen: reads of parport0 at 0x378 come back again\n"));
    QCOMPARE(notes.size(), 5);
    QCOMPARE(lastNote(), QString::fromStdString(diagnosePort(status).toolTip));
}

void TestPortTooltip::rootSeesEveryProgram_data()
{
    QTest::addColumn<std::vector<FileUser>>("users");
    QTest::addColumn<QString>("inLine");
    QTest::addColumn<QString>("inTip");
    QTest::addColumn<QStringList>("notInTip");
    QTest::addColumn<QStringList>("notInLine");

    const QString none = ": no program that /proc shows waits in a claim of /dev/parport0, so "
                         "there is none to end, and the system does not show what the read waits "
                         "for (the port is held by ppdev0";
    // One thing said: no other program is named as waiting, nor one to be ended.
    const QString noneDe = "hängt seit über einer Sekunde im Kernel. Kein Programm, das /proc "
                           "zeigt, wartet über /dev/parport0 auf die Schnittstelle; woran das "
                           "Lesen hängt, zeigt das System nicht.\nBelegt hält sie ppdev0.";
    const QStringList saidOfAWaiter{"Ein anderes Programm wartet", "Abhilfe", "Es wartet"};
    const QStringList saidOfAWaiterEn{"another program waits", "ending that program"};
    QTest::newRow("nothing has it open")
        << std::vector<FileUser>{} << none << noneDe << saidOfAWaiter << saidOfAWaiterEn;
    QTest::newRow("a copy that does not claim")
        << std::vector<FileUser>{copyOfPortlampen(901, false)} << none << noneDe << saidOfAWaiter
        << saidOfAWaiterEn;
    QTest::newRow("a claim") << std::vector<FileUser>{claimer(812)}
                             << "(waiting in that claim: claim_port (pid 812);"
                             << "Es wartet: claim_port (PID 812)." << QStringList{"Kein Programm"}
                             << QStringList{"no program that /proc shows"};
}

void TestPortTooltip::rootSeesEveryProgram()
{
    QFETCH(std::vector<FileUser>, users);
    QFETCH(QString, inLine);
    QFETCH(QString, inTip);
    QFETCH(QStringList, notInTip);
    QFETCH(QStringList, notInLine);
    openers = users;
    holderNow = "ppdev0";
    asRoot = true;
    const StuckReadDiagnosis stuck = diagnoseStuckRead(readThroughPpdev(), kChangingMachine);
    asRoot = false;

    const QString line = QString::fromStdString(stuck.line);
    const QString tip = QString::fromStdString(stuck.toolTip);
    QVERIFY2(line.contains(inLine), qPrintable(line));
    QVERIFY2(!line.contains("cannot be seen"), qPrintable(line));
    QVERIFY2(tip.contains(inTip), qPrintable(tip));
    QVERIFY2(!tip.contains("nicht sehen"), qPrintable(tip));
    for (const QString &fragment : notInTip)
        QVERIFY2(!tip.contains(fragment), qPrintable(fragment + " said in: " + tip));
    for (const QString &fragment : notInLine)
        QVERIFY2(!line.contains(fragment), qPrintable(fragment + " said in: " + line));
    QVERIFY2(tip.endsWith(" zeigt jede Abfrage 255."), qPrintable(tip));
}

QTEST_MAIN(TestPortTooltip)

#include "tst_port_stall_report.moc"
