#include "table/lamp_table.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestLampTable : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheDesignedRows();
    void rowCountKeepsTextAndNeverDropsBelowTwo();
    void modelStaysConsistent();
    void editedTextIsStoredAsBytes_data();
    void editedTextIsStoredAsBytes();
    void bytesShowAsOneCharacterEach();
    void headerIsBlank();
};

void TestLampTable::startsWithTheDesignedRows()
{
    LampTable table;
    QCOMPARE(table.gridRowCount(), 100);
    QCOMPARE(table.rowCount(), 99);
    QCOMPARE(table.columnCount(), 2);
    for (int row = 1; row < table.gridRowCount(); ++row) {
        QVERIFY(table.cell(LampTable::ValueColumn, row).empty());
        QVERIFY(table.cell(LampTable::LampColumn, row).empty());
    }
}

void TestLampTable::rowCountKeepsTextAndNeverDropsBelowTwo()
{
    LampTable table;
    table.setCell(LampTable::ValueColumn, 1, "120");
    table.setCell(LampTable::LampColumn, 3, "13");

    table.setGridRowCount(4);
    QCOMPARE(table.gridRowCount(), 4);
    QCOMPARE(table.cell(LampTable::ValueColumn, 1), "120");
    QCOMPARE(table.cell(LampTable::LampColumn, 3), "13");

    table.setGridRowCount(6);
    QCOMPARE(table.gridRowCount(), 6);
    QCOMPARE(table.cell(LampTable::LampColumn, 3), "13");
    QVERIFY(table.cell(LampTable::ValueColumn, 5).empty());

    table.setGridRowCount(0);
    QCOMPARE(table.gridRowCount(), 2);
    QCOMPARE(table.cell(LampTable::ValueColumn, 1), "120");

    table.setDataRows({});
    QCOMPARE(table.gridRowCount(), 2);
    QVERIFY(table.cell(LampTable::ValueColumn, 1).empty());
}

void TestLampTable::modelStaysConsistent()
{
    LampTable table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);

    table.setGridRowCount(5);
    table.setGridRowCount(120);
    table.setCell(LampTable::LampColumn, 2, "35");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), table.index(1, LampTable::LampColumn));
    table.setCell(LampTable::LampColumn, 2, "35");
    QCOMPARE(changed.size(), 1); // same text, no repaint
    table.setDataRows({{"1", "2"}, {"3", "4"}});
    QCOMPARE(table.gridRowCount(), 3);
    QVERIFY(table.setData(table.index(0, 0), QStringLiteral("9")));
    QCOMPARE(table.cell(LampTable::ValueColumn, 1), "9");
}

void TestLampTable::editedTextIsStoredAsBytes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("digits") << "120" << QByteArray("120");
    QTest::newRow("pasted letters stay") << "abc" << QByteArray("abc");
    QTest::newRow("Latin-1 letter is one byte") << "\u00e4" << QByteArray("\xe4");
    QTest::newRow("no Latin-1 byte becomes ?") << "5\u20ac" << QByteArray("5?");
    QTest::newRow("cut at LF") << "12\n34" << QByteArray("12");
    QTest::newRow("cut at CR") << "12\r\n34" << QByteArray("12");
    QTest::newRow("line break first leaves it empty") << "\n12" << QByteArray();
    QTest::newRow("NUL stays") << QString::fromLatin1("2\0"
                                                      "3",
                                                      3)
                               << QByteArray("2\0"
                                             "3",
                                             3);
}

void TestLampTable::editedTextIsStoredAsBytes()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    LampTable table;
    QVERIFY(table.setData(table.index(0, LampTable::LampColumn), typed));
    QCOMPARE(QByteArray::fromStdString(table.cell(LampTable::LampColumn, 1)), stored);
}

void TestLampTable::bytesShowAsOneCharacterEach()
{
    LampTable table;
    const std::string bytes = "\xef\xbb\xbf"
                              "12";
    table.setCell(LampTable::ValueColumn, 1, bytes);
    const QString shown = table.data(table.index(0, 0)).toString();
    QCOMPARE(shown.size(), 5);
    QVERIFY(table.setData(table.index(0, 0), shown));
    QCOMPARE(table.cell(LampTable::ValueColumn, 1), bytes);
}

// The grid shows no header: without a header of its own the model would number the sections
// 1, 2, … as Qt does. Its columns are named for tooltips and screen readers only, its rows not
// at all. Every cell of every row can be edited.
void TestLampTable::headerIsBlank()
{
    LampTable table;
    table.setDataRows({{"7", "1"}, {"8", "2"}});
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const int sections = orientation == Qt::Horizontal ? table.columnCount() : table.rowCount();
        for (int section = 0; section < sections; ++section) {
            QVERIFY(!table.headerData(section, orientation, Qt::DisplayRole).isValid());
            if (orientation == Qt::Vertical)
                QVERIFY(!table.headerData(section, orientation, Qt::ToolTipRole).isValid());
        }
    }
    const QStringList names{"Wert", "Lampen"};
    for (int column = 0; column < table.columnCount(); ++column) {
        QCOMPARE(table.headerData(column, Qt::Horizontal, Qt::AccessibleTextRole), names[column]);
        const QString tip = table.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
        QVERIFY(tip.startsWith(names[column] + u':'));
        QCOMPARE(table.headerData(column, Qt::Horizontal, Qt::AccessibleDescriptionRole), tip);
        for (int row = 0; row < table.rowCount(); ++row)
            QCOMPARE(table.data(table.index(row, column), Qt::ToolTipRole), tip);
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column)
            QVERIFY(table.flags(table.index(row, column)) & Qt::ItemIsEditable);
    }
    QCOMPARE(table.flags(QModelIndex()), Qt::NoItemFlags);
}

QTEST_GUILESS_MAIN(TestLampTable)
#include "tst_lamp_table.moc"
