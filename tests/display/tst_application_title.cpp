#include "display/application_title.h"

#include <QtTest>

class TestApplicationTitle : public QObject
{
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
};

void TestApplicationTitle::applicationTitle_data()
{
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case with extension") << "C:/ABCDEF.EXE"
                                               << "Abcdef";
    QTest::newRow("cut at the first dot") << "ABC.V2.EXE"
                                          << "Abc";
    QTest::newRow("installed program") << "/usr/bin/portlampen"
                                       << "portlampen";
    QTest::newRow("first letter keeps its case") << "/opt/pORTLampen"
                                                 << "portlampen";
    QTest::newRow("capital first letter") << "/opt/Portlampen.bin"
                                          << "Portlampen";
    QTest::newRow("dot in the folder") << "/home/a.b/portlampen"
                                       << "portlampen";
}

void TestApplicationTitle::applicationTitle()
{
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(::applicationTitle(programFile), title);
}

QTEST_APPLESS_MAIN(TestApplicationTitle)

#include "tst_application_title.moc"
