#include "platform/port/parallel_port.h"
#include "platform/port/port_diagnosis.h"
#include "tests/support/fake_parport.h"
#include "tests/support/port_reading_text.h"

#include <QtTest>

class TestParallelPort : public QObject
{
    Q_OBJECT

private slots:
    void findsWhyAPortCanOrCannotBeRead_data();
    void findsWhyAPortCanOrCannotBeRead();
    void listsPortsInTheKernelsOrder();
};

void TestParallelPort::findsWhyAPortCanOrCannotBeRead_data()
{
    addPortSituations();
}

void TestParallelPort::findsWhyAPortCanOrCannotBeRead()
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

void TestParallelPort::listsPortsInTheKernelsOrder()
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

QTEST_APPLESS_MAIN(TestParallelPort)
#include "tst_parallel_port.moc"
