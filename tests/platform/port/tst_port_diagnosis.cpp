#include "platform/port/port_diagnosis.h"
#include "tests/support/fake_parport.h"
#include "tests/support/port_reading_text.h"

#include <QtTest>

class TestPortDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    void saysTheCauseAndItsFix_data();
    void saysTheCauseAndItsFix();
};

void TestPortDiagnosis::saysTheCauseAndItsFix_data()
{
    addPortSituations();
}

// On standard error at start and in --list-ports in English, in the tooltip in German.
void TestPortDiagnosis::saysTheCauseAndItsFix()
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

QTEST_APPLESS_MAIN(TestPortDiagnosis)
#include "tst_port_diagnosis.moc"
