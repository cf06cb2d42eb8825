#include "platform/port/port_choice.h"
#include "platform/port/port_diagnosis.h"
#include "tests/support/fake_parport.h"
#include "tests/support/port_reading_text.h"

#include <QtTest>

class TestPortChoice : public QObject
{
    Q_OBJECT

private slots:
    void choosesThePort_data();
    void choosesThePort();
};

void TestPortChoice::choosesThePort_data()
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

void TestPortChoice::choosesThePort()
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

QTEST_APPLESS_MAIN(TestPortChoice)
#include "tst_port_choice.moc"
