#include "table/lamp_match.h"
#include "table/lamp_table.h"
#include "tests/support/lamp_digits.h"

#include <QtTest>

// Rows are given as value, lamps, value, lamps, ...
using Cells = QList<QByteArray>;

class TestLampMatch : public QObject
{
    Q_OBJECT

private slots:
    void textForm_data();
    void textForm();
    void lampsLitFor_data();
    void lampsLitFor();
};

void TestLampMatch::textForm_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("one digit") << 7 << QByteArray("7");
    QTest::newRow("three digits") << 120 << QByteArray("120");
    QTest::newRow("highest") << 255 << QByteArray("255");
}

void TestLampMatch::textForm()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(portValueText(value)), text);
}

void TestLampMatch::lampsLitFor_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("lit");

    QTest::newRow("exact match") << Cells{"7", "1"} << 7 << "1";
    for (const char *value : {"07", " 7", "7 ", "+7", "", "7.0"})
        QTest::addRow("value cell \"%s\" never matches 7", value) << Cells{value, "1"} << 7 << "";
    QTest::newRow("above 255 matches nothing") << Cells{"256", "1"} << 0 << "";
    QTest::newRow("lamps add up over rows") << Cells{"5", "12", "5", "3"} << 5 << "123";
    for (const char *lamps : {"0", "6", "789", "a", " "})
        QTest::addRow("lamp cell \"%s\" lights nothing", lamps) << Cells{"9", lamps} << 9 << "";
    QTest::newRow("repeated digit") << Cells{"9", "11"} << 9 << "1";
    QTest::newRow("all five in any order") << Cells{"9", "53142"} << 9 << "12345";
    QTest::newRow("other characters between digits") << Cells{"9", "x4-2"} << 9 << "24";
    QTest::newRow("NUL ends the lamp cell") << Cells{"9", QByteArray("2\0"
                                                                     "3",
                                                                     3)}
                                            << 9 << "2";
    QTest::newRow("empty lamp cell does not end the walk")
        << Cells{"9", "", "1", "5", "9", "4"} << 9 << "4";
    QTest::newRow("no row matches") << Cells{"1", "12345", "2", "12345"} << 3 << "";
    QTest::newRow("last row counts") << Cells{"1", "1", "", "", "3", "5"} << 3 << "5";
}

void TestLampMatch::lampsLitFor()
{
    QFETCH(Cells, cells);
    QFETCH(int, value);
    QFETCH(QString, lit);

    LampTable table;
    table.setGridRowCount(int(cells.size()) / 2 + 1);
    for (int i = 0; i < cells.size(); ++i)
        table.setCell(i % 2, i / 2 + 1, cells[i].toStdString());

    QCOMPARE(digitsOf(::lampsLitFor(table, value)), lit);
}

QTEST_GUILESS_MAIN(TestLampMatch)
#include "tst_lamp_match.moc"
