#include "port_tooltip.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <cerrno>

#include <optional>

Q_DECLARE_METATYPE(std::optional<ParportStatus>)

namespace {

std::optional<ParportStatus> port(ParportStatus::Access access)
{
    ParportStatus status;
    status.name = "parport0";
    status.base = 0x378;
    status.deviceFile = "/dev/parport0";
    status.access = access;
    return status;
}

} // namespace

class TestPortTooltip : public QObject
{
    Q_OBJECT

private slots:
    void explainsPortAccessInGerman_data();
    void explainsPortAccessInGerman();
};

void TestPortTooltip::explainsPortAccessInGerman_data()
{
    QTest::addColumn<std::optional<ParportStatus>>("status");
    QTest::addColumn<QStringList>("fragments");

    using Access = ParportStatus::Access;
    const QString every255 = "Bis dahin zeigt jede Abfrage 255.";
    auto held = port(Access::Held);
    held->holder = "lp0";
    auto outsideGroup = port(Access::NoPermission);
    outsideGroup->group = "lp";
    outsideGroup->groupMayOpen = true;
    auto ownerOnly = port(Access::NoPermission);
    ownerOnly->group = "root";
    auto broken = port(Access::CannotOpen);
    broken->error = EIO;

    QTest::newRow("no port") << std::optional<ParportStatus>()
                             << QStringList{"Keine parallele Schnittstelle gefunden",
                                            "sudo modprobe parport_pc", every255};
    QTest::newRow("ppdev") << port(Access::Ppdev)
                           << QStringList{"Liest parport0 (0x378) über /dev/parport0 (ppdev)."};
    QTest::newRow("raw I/O") << port(Access::RawIo)
                             << QStringList{"als root direkt", "am Kerneltreiber vorbei",
                                            "sudo modprobe ppdev"};
    QTest::newRow("held") << held
                          << QStringList{"sobald sie frei ist", "lp0 (dem Druckertreiber lp)"};
    QTest::newRow("no ppdev") << port(Access::NoPpdev)
                              << QStringList{"Treiber ppdev nicht geladen", "sudo modprobe ppdev",
                                             every255};
    QTest::newRow("outside the group")
        << outsideGroup
        << QStringList{"Kein Zugriff auf /dev/parport0 (Gruppe lp)",
                       "sudo usermod -aG lp $USER, danach ab- und wieder anmelden", every255};
    QTest::newRow("only its owner") << ownerOnly << QStringList{"(Gruppe root)", "udev-Regel"};
    QTest::newRow("other error") << broken << QStringList{"/dev/parport0", "Input/output error"};
}

void TestPortTooltip::explainsPortAccessInGerman()
{
    QFETCH(std::optional<ParportStatus>, status);
    QFETCH(QStringList, fragments);
    WindowFixture fixture;
    TForm1 &window = fixture.start();

    explainPortAccess(window, status);

    const QString tip = window.Label1->toolTip();
    QCOMPARE(window.lesen->toolTip(), tip);
    for (const QString &fragment : fragments)
        QVERIFY2(tip.contains(fragment), qPrintable(fragment + " missing in: " + tip));
    // The window itself shows nothing new.
    QCOMPARE(window.Label1->text(), "Label1");
    QCOMPARE(fixture.boxes.seen.size(), 2);
}

QTEST_MAIN(TestPortTooltip)

#include "tst_port_tooltip.moc"
