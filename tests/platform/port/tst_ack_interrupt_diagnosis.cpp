/*
 * Checks what diagnoseAckInterrupt tells the user about recording the port's interrupts on a range
 * of simulated machines. Each row describes a Machine, survey turns it into the port that the
 * diagnosis takes, and the result carries a line and a tooltip. The line is compared whole, the
 * tooltip only by fragments, so its remaining wording can change without breaking a row.
 */
#include "platform/port/ack_interrupt_diagnosis.h"
#include "tests/support/fake_parport.h"

#include <QtTest>

class TestAckInterruptDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    void saysWhatTheRecordGetsAndWhatHelps_data();
    void saysWhatTheRecordGetsAndWhatHelps();
};

void TestAckInterruptDiagnosis::saysWhatTheRecordGetsAndWhatHelps_data()
{
    QTest::addColumn<Machine>("setup");
    QTest::addColumn<QString>("line");
    // Fragments the tooltip must contain; an empty list means the tooltip itself must be empty.
    QTest::addColumn<QStringList>("note");

    const QString held = "portlampen: --ack-interrupt: each interrupt of parport0 (IRQ 7) on pin "
                         "10, ACK, goes into the record; the port stays held while reading, and "
                         "print jobs wait until \"lesen\" is unticked or the program ends\n";
    const QStringList heldNote{"jeder Interrupt von parport0 (IRQ 7) an Pin 10 (ACK)",
                               "Druckaufträge warten, bis \"lesen\" aus ist"};
    QTest::newRow("ppdev, IRQ 7") << Machine{} << held << heldNote;
    // The print under way ends; from then on the port is held.
    QTest::newRow("held by the printer driver now")
        << Machine{.holders = {"lp0"}} << held << heldNote;
    // The number in the text follows the machine's irqs, here 5 instead of 7; the base address
    // 0xd010 does not appear in it.
    QTest::newRow("IRQ 5 of a card elsewhere")
        << Machine{.bases = {0xd010}, .irqs = {5}}
        << "portlampen: --ack-interrupt: each interrupt of parport0 (IRQ 5) on pin 10, ACK, goes "
           "into the record; the port stays held while reading, and print jobs wait until "
           "\"lesen\" is unticked or the program ends\n"
        << QStringList{"(IRQ 5)"};
    // The port can be read but has no interrupt, so the text names its address, 0x378, and uses it
    // again in the modprobe command.
    QTest::newRow("no interrupt: irq reads -1")
        << Machine{.irqs = {-1}}
        << "portlampen: --ack-interrupt: parport0 at 0x378 has no interrupt "
           "(/proc/sys/dev/parport/parport0/irq reads -1), so only what is read goes into the "
           "record; give the port an IRQ in the BIOS setup, load its driver with one (sudo "
           "modprobe -r ppdev parport_pc, then sudo modprobe parport_pc io=0x378 irq=7), or set "
           "the card's IRQ\n"
        << QStringList{"hat keinen Interrupt", "BIOS-Setup",
                       "sudo modprobe parport_pc io=0x378 irq=7", "IRQ der Karte"};
    // ENOENT on opening the device file, together with root, leads to raw I/O. The advice is then
    // to load ppdev, not to change the IRQ.
    QTest::newRow("raw I/O as root, without ppdev")
        << Machine{.openErrors = {ENOENT}, .root = true}
        << "portlampen: --ack-interrupt: parport0 at 0x378 is read by raw I/O, which gets no "
           "interrupt, so only what is read goes into the record; ppdev passes it on (sudo "
           "modprobe ppdev)\n"
        << QStringList{"keinen Interrupt", "sudo modprobe ppdev"};
    // The port's own line says why nothing is read.
    QTest::newRow("ppdev not loaded")
        << Machine{.openErrors = {ENOENT}} << QString() << QStringList{};
    // With no base address there is no port to speak of, so line and tooltip both stay empty.
    QTest::newRow("no port") << Machine{.bases = {}} << QString() << QStringList{};
}

// On standard error in English, in the tooltip in German.
void TestAckInterruptDiagnosis::saysWhatTheRecordGetsAndWhatHelps()
{
    QFETCH(Machine, setup);
    QFETCH(QString, line);
    QFETCH(QStringList, note);

    const PortDiagnosis diagnosis = diagnoseAckInterrupt(survey(setup));
    // Where a row expects QString(), an empty text matches, since QString compares null and empty
    // as equal.
    QCOMPARE(text(diagnosis.line), line);
    const QString toolTip = text(diagnosis.toolTip);
    // With an empty list the loop below checks nothing, so an unexpected tooltip would go
    // unnoticed without this comparison.
    QCOMPARE(toolTip.isEmpty(), note.isEmpty());
    for (const QString &fragment : note)
        QVERIFY2(toolTip.contains(fragment), qPrintable(fragment + " missing in: " + toolTip));
}

// No application object is created, so code reached from these tests cannot count on one.
QTEST_APPLESS_MAIN(TestAckInterruptDiagnosis)
#include "tst_ack_interrupt_diagnosis.moc"
