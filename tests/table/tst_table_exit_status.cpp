#include "table/table_exit_status.h"

#include <QtTest>

#include <sstream>

class TestTableExitStatus : public QObject
{
    Q_OBJECT

private slots:
    void statusAndLine_data();
    void statusAndLine();
};

void TestTableExitStatus::statusAndLine_data()
{
    QTest::addColumn<TableAtEnd>("table");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("errors");
    QTest::newRow("written") << TableAtEnd::Written << 0 << QByteArray();
    QTest::newRow("unwritten, its message closed")
        << TableAtEnd::UnwrittenAfterItsMessage << 1
        << QByteArray("portlampen: the table was not written to werte.dat; the program ended after "
                      "saying \"Fehler beim Schreiben der Datei\"\n");
    QTest::newRow("unwritten, a signal during its message")
        << TableAtEnd::UnwrittenSignalDuringItsMessage << 1
        << QByteArray("portlampen: the table was not written to werte.dat; a signal ended the "
                      "program while it said \"Fehler beim Schreiben der Datei\"\n");
    QTest::newRow("unwritten, the display gone")
        << TableAtEnd::UnwrittenDisplayGone << 1
        << QByteArray("portlampen: the table was not written to werte.dat; the display went away, "
                      "and the program with it\n");
}

void TestTableExitStatus::statusAndLine()
{
    QFETCH(const TableAtEnd, table);
    QFETCH(const int, status);
    QFETCH(const QByteArray, errors);

    std::ostringstream said;
    QCOMPARE(tableExitStatus(table, said), status);
    QCOMPARE(QByteArray::fromStdString(said.str()), errors);
}

QTEST_APPLESS_MAIN(TestTableExitStatus)
#include "tst_table_exit_status.moc"
