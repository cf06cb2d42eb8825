#include "ieee1284_port_reader.h"

#include <ieee1284.h>

#include <QList>
#include <QStringList>
#include <QTest>

#include <sstream>
#include <vector>

namespace {

// What the fake library reports. Reads default to values other than 255.
struct FakeSetup
{
    int findResult = E1284_OK;
    QList<unsigned long> bases{0x378};
    bool guessed = false; // listed by the library without a kernel device
    int openResult = E1284_OK;
    int claimResult = E1284_OK;
    int data = 0;
    int status = 0;
    int control = 0;
};

const char *const kNames[] = {"parport0", "parport1"};
const char *const kFiles[] = {"/dev/parport0", "/dev/parport1"};

// Function pointers carry no state, so the fake library lives at file scope.
FakeSetup fake;
std::vector<parport> ports;
std::vector<parport *> portList;
parport *claimed = nullptr;
QStringList calls;

void log(const char *call, const parport *port)
{
    calls << QStringLiteral("%1 %2").arg(QLatin1String(call), QLatin1String(port->name));
}

// Like the library, reads fail on a port that is not claimed.
int readIfClaimed(parport *port, int value)
{
    return port == claimed ? value : E1284_INVALIDPORT;
}

int fakeFindPorts(parport_list *list, int)
{
    calls << QStringLiteral("find");
    if (fake.findResult != E1284_OK)
        return fake.findResult;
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
    return fake.openResult;
}

int fakeClose(parport *port)
{
    log("close", port);
    return E1284_OK;
}

int fakeClaim(parport *port)
{
    log("claim", port);
    if (fake.claimResult == E1284_OK)
        claimed = port;
    return fake.claimResult;
}

void fakeRelease(parport *port)
{
    log("release", port);
    claimed = nullptr;
}

int fakeReadData(parport *port)
{
    return readIfClaimed(port, fake.data);
}

int fakeReadStatus(parport *port)
{
    return readIfClaimed(port, fake.status);
}

int fakeReadControl(parport *port)
{
    return readIfClaimed(port, fake.control);
}

const Ieee1284Api kFakeApi{
    .findPorts = fakeFindPorts,
    .freePorts = fakeFreePorts,
    .open = fakeOpen,
    .close = fakeClose,
    .claim = fakeClaim,
    .release = fakeRelease,
    .readData = fakeReadData,
    .readStatus = fakeReadStatus,
    .readControl = fakeReadControl,
};

void install(const FakeSetup &setup)
{
    fake = setup;
    ports.clear();
    portList.clear();
    claimed = nullptr;
    calls.clear();
    for (qsizetype i = 0; i < setup.bases.size(); ++i)
        ports.push_back(parport{kNames[i], setup.bases[i], 0, nullptr,
                                setup.guessed ? "/dev/port" : kFiles[i]});
    for (parport &port : ports)
        portList.push_back(&port);
}

} // namespace

Q_DECLARE_METATYPE(FakeSetup)

class TestIeee1284PortReader : public QObject
{
    Q_OBJECT

private slots:
    void mapsPortNumbersToRegisters_data();
    void mapsPortNumbersToRegisters();
    void readsAs255WithoutAccess_data();
    void readsAs255WithoutAccess();
    void prefersThePortAt0x378_data();
    void prefersThePortAt0x378();
    void givesBackExactlyWhatItTook_data();
    void givesBackExactlyWhatItTook();
    void reportsOneLine_data();
    void reportsOneLine();
};

void TestIeee1284PortReader::mapsPortNumbersToRegisters_data()
{
    QTest::addColumn<FakeSetup>("setup");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("expected");

    const FakeSetup lines{.data = 0xA5, .status = 0x78, .control = 0x04};
    const FakeSetup invertedLinesSet{.data = 0x00, .status = 0x80, .control = 0x0B};
    QTest::newRow("888 data as is") << lines << 888 << 0xA5;
    QTest::newRow("889 status, Busy low") << lines << 889 << 0xF8;
    QTest::newRow("889 status, Busy high") << invertedLinesSet << 889 << 0x00;
    QTest::newRow("890 control, nInit only") << lines << 890 << 0x0F;
    QTest::newRow("890 control, inverted lines set") << invertedLinesSet << 890 << 0x00;
    QTest::newRow("889 of a card elsewhere")
        << FakeSetup{.bases = {0xd010}, .status = 0x78} << 889 << 0xF8;
}

void TestIeee1284PortReader::mapsPortNumbersToRegisters()
{
    QFETCH(FakeSetup, setup);
    QFETCH(int, port);
    QFETCH(int, expected);
    install(setup);
    std::ostringstream diagnostics;
    Ieee1284PortReader reader(kFakeApi, diagnostics);

    QCOMPARE(int(reader.readPortByte(port)), expected);
}

void TestIeee1284PortReader::readsAs255WithoutAccess_data()
{
    QTest::addColumn<FakeSetup>("setup");
    QTest::addColumn<int>("port");

    // Read errors are chosen so that their low byte is not 255.
    QTest::newRow("finding ports fails") << FakeSetup{.findResult = E1284_NOMEM} << 889;
    QTest::newRow("no ports") << FakeSetup{.bases = {}} << 889;
    QTest::newRow("open fails") << FakeSetup{.openResult = E1284_SYS} << 889;
    QTest::newRow("claim fails") << FakeSetup{.claimResult = E1284_SYS} << 889;
    QTest::newRow("below data register") << FakeSetup{} << 887;
    QTest::newRow("above control register") << FakeSetup{} << 891;
    QTest::newRow("data read error") << FakeSetup{.data = E1284_NOTAVAIL} << 888;
    QTest::newRow("status read error") << FakeSetup{.status = E1284_SYS} << 889;
    QTest::newRow("control read error") << FakeSetup{.control = E1284_NOTIMPL} << 890;
}

void TestIeee1284PortReader::readsAs255WithoutAccess()
{
    QFETCH(FakeSetup, setup);
    QFETCH(int, port);
    install(setup);
    std::ostringstream diagnostics;
    Ieee1284PortReader reader(kFakeApi, diagnostics);

    QCOMPARE(int(reader.readPortByte(port)), 255);
}

void TestIeee1284PortReader::prefersThePortAt0x378_data()
{
    QTest::addColumn<QList<unsigned long>>("bases");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("0x378 listed first") << QList<unsigned long>{0x378, 0x278} << "parport0";
    QTest::newRow("0x378 listed after a card") << QList<unsigned long>{0xd010, 0x378} << "parport1";
    QTest::newRow("no 0x378, first listed") << QList<unsigned long>{0xd010, 0x278} << "parport0";
}

void TestIeee1284PortReader::prefersThePortAt0x378()
{
    QFETCH(QList<unsigned long>, bases);
    QFETCH(QString, chosen);
    install(FakeSetup{.bases = bases});
    std::ostringstream diagnostics;
    Ieee1284PortReader reader(kFakeApi, diagnostics);

    QCOMPARE(calls, QStringList({"find", "open " + chosen, "claim " + chosen, "free"}));
}

void TestIeee1284PortReader::givesBackExactlyWhatItTook_data()
{
    QTest::addColumn<FakeSetup>("setup");
    QTest::addColumn<QStringList>("atSetUp");
    QTest::addColumn<QStringList>("atDestruction");

    QTest::newRow("finding ports fails")
        << FakeSetup{.findResult = E1284_NOMEM} << QStringList{"find"} << QStringList{};
    QTest::newRow("no ports") << FakeSetup{.bases = {}} << QStringList{"find", "free"}
                              << QStringList{};
    QTest::newRow("open fails") << FakeSetup{.openResult = E1284_SYS}
                                << QStringList{"find", "open parport0", "free"} << QStringList{};
    QTest::newRow("claim fails") << FakeSetup{.claimResult = E1284_SYS}
                                 << QStringList{"find", "open parport0", "claim parport0",
                                                "close parport0", "free"}
                                 << QStringList{};
    QTest::newRow("claimed") << FakeSetup{}
                             << QStringList{"find", "open parport0", "claim parport0", "free"}
                             << QStringList{"release parport0", "close parport0"};
}

void TestIeee1284PortReader::givesBackExactlyWhatItTook()
{
    QFETCH(FakeSetup, setup);
    QFETCH(QStringList, atSetUp);
    QFETCH(QStringList, atDestruction);
    install(setup);
    {
        std::ostringstream diagnostics;
        Ieee1284PortReader reader(kFakeApi, diagnostics);
        QCOMPARE(calls, atSetUp);
        calls.clear();
    }
    QCOMPARE(calls, atDestruction);
}

void TestIeee1284PortReader::reportsOneLine_data()
{
    QTest::addColumn<FakeSetup>("setup");
    QTest::addColumn<QStringList>("fragments");

    const QStringList noPort{"no parallel port found", "sudo modprobe parport_pc ppdev",
                             "usually lp"};
    const QStringList noAccess{"group that owns /dev/parport0", "usually lp", "log in again"};
    QTest::newRow("port at 0x378")
        << FakeSetup{} << QStringList{"reading parallel port parport0 at 0x378"};
    QTest::newRow("card elsewhere")
        << FakeSetup{.bases = {0xd010}}
        << QStringList{"no parallel port at 0x378", "reading parport0 at 0xd010"};
    QTest::newRow("finding ports fails") << FakeSetup{.findResult = E1284_NOMEM} << noPort;
    QTest::newRow("no ports") << FakeSetup{.bases = {}} << noPort;
    QTest::newRow("guessed port cannot be opened")
        << FakeSetup{.guessed = true, .openResult = E1284_INIT} << noPort;
    QTest::newRow("open fails") << FakeSetup{.openResult = E1284_SYS}
                                << noAccess +
                                       QStringList{"cannot open parallel port parport0 at 0x378"};
    QTest::newRow("claim fails") << FakeSetup{.claimResult = E1284_SYS}
                                 << noAccess +
                                        QStringList{"cannot claim parallel port parport0 at 0x378"};
}

void TestIeee1284PortReader::reportsOneLine()
{
    QFETCH(FakeSetup, setup);
    QFETCH(QStringList, fragments);
    install(setup);
    std::ostringstream diagnostics;
    Ieee1284PortReader reader(kFakeApi, diagnostics);

    const QString line = QString::fromStdString(diagnostics.str());
    QVERIFY2(line.startsWith("portlampen: "), qPrintable(line));
    QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, qPrintable(line));
    for (const QString &fragment : fragments)
        QVERIFY2(line.contains(fragment), qPrintable(fragment + " missing in: " + line));
}

QTEST_APPLESS_MAIN(TestIeee1284PortReader)

#include "tst_ieee1284_port_reader.moc"
