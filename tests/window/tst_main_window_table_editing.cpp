#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_fixture.h"
#include "window/string_grid.h"

#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QtTest>

namespace {

// Qt tells a click from a double click by this interval; a short one keeps the waits short.
constexpr int DoubleClickInterval = 50;

// Lets the double-click interval pass since the click, then lets the event loop act on what fell
// due by then, as a late editor would.
void waitOutTheDoubleClickInterval(const QElapsedTimer &sinceClick)
{
    QTRY_VERIFY(sinceClick.hasExpired(2 * DoubleClickInterval));
    QCoreApplication::processEvents();
}

// Types keys into whatever has the focus. Plain characters type themselves; <Name> is a key
// without a character (<F2>, <Home>, <End>, <Left>, <Right>, <Up>, <Down>, <Delete>, <Tab>,
// <Enter>, <Esc>, <BS>), <S-Insert> and <S-Left> are Insert and Left with Shift, <C-Right> is
// Right with Ctrl, <C-x>, <A-x> and <M-x> are x with Ctrl, Alt or Meta.
void typeKeys(const QString &keys)
{
    static const QHash<QString, Qt::Key> named{
        {"F2", Qt::Key_F2},         {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},   {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},     {"Delete", Qt::Key_Delete}, {"Tab", Qt::Key_Tab},
        {"Enter", Qt::Key_Return},  {"Esc", Qt::Key_Escape},    {"BS", Qt::Key_Backspace},
        {"Insert", Qt::Key_Insert},
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        if (keys[i] != u'<') {
            QTest::keyClick(target, keys[i].toLatin1());
            continue;
        }
        const qsizetype end = keys.indexOf(u'>', i);
        const QString name = keys.mid(i + 1, end - i - 1);
        i = end;
        static const QHash<QChar, Qt::KeyboardModifier> modifiers{{u'C', Qt::ControlModifier},
                                                                  {u'A', Qt::AltModifier},
                                                                  {u'M', Qt::MetaModifier},
                                                                  {u'S', Qt::ShiftModifier}};
        const bool modified = name.size() >= 3 && name[1] == u'-' && modifiers.contains(name[0]);
        const Qt::KeyboardModifier modifier = modified ? modifiers.value(name[0]) : Qt::NoModifier;
        const QString key = modified ? name.mid(2) : name;
        if (key.size() == 1)
            QTest::keyClick(target, key.at(0).toLatin1(), modifier);
        else
            QTest::keyClick(target, named.value(key), modifier);
    }
}

} // namespace

class TestTableEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typing_data();
    void typing();
    void everyKeystrokeReachesTheCell();
    void tabLeavesAnOpenEditor();
    void clickThenType_data();
    void clickThenType();
    void arrowKeysInTheEditor_data();
    void arrowKeysInTheEditor();
    void longCellKeepsItsBytes_data();
    void longCellKeepsItsBytes();
    void longCellIsEditedWhole_data();
    void longCellIsEditedWhole();
    void plusAppendsEmptyRowsAndKeepsTheView();
    void werteAnShowsAndHidesTableAndPlus();
    void pastingCells_data();
    void pastingCells();
    void contextMenuPastesCells();
    void deleteEmptiesTheSelectedCells_data();
    void deleteEmptiesTheSelectedCells();
    void keysGoWhereTheTableShowsItsCellAfterAClick_data();
    void keysGoWhereTheTableShowsItsCellAfterAClick();
};

namespace {

// Value and lamps of every data row, in order.
QStringList cellsOf(const LampTable &table)
{
    QStringList cells;
    for (const LampRow &row : table.dataRows())
        cells << QString::fromStdString(row.value) << QString::fromStdString(row.lamps);
    return cells;
}

} // namespace

void TestTableEditing::initTestCase()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(DoubleClickInterval);
}

void TestTableEditing::typing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("editorOpen");

    struct Case
    {
        const char *name, *before, *clipboard, *keys, *after;
        bool editorOpen;
    };
    const Case cases[] = {
        {"digits and a letter into an empty cell", "", "", "12a", "12", true},
        {"digit replaces the whole text", "55", "", "7", "7", true},
        {"Backspace empties the cell", "55", "", "<BS>", "", true},
        {"letter opens the editor, text selected", "55", "", "x", "55", true},
        {"then a digit replaces the selection", "55", "", "x3", "3", true},
        {"space, sign and point are discarded", "4", "", "<F2> +-.", "4", true},
        {"leading zeros can be typed", "", "", "007", "007", true},
        {"F2 selects the whole text, a digit replaces it", "12", "", "<F2>3", "3", true},
        {"F2 opens, digits go in at the caret", "12", "", "<F2><End>3", "123", true},
        {"caret stays where the user put it", "123", "", "<F2><Home>98", "98123", true},
        {"Backspace and Delete in the editor", "1234", "", "<F2><End><BS><Home><Delete>", "23",
         true},
        {"Enter does not open the editor", "12", "", "<Enter>", "12", false},
        {"Enter does not close the editor", "", "", "12<Enter>3", "123", true},
        {"Escape does nothing, no undo", "9", "", "12<Esc>", "12", true},
        {"Escape with no editor", "9", "", "<Esc>", "9", false},
        {"Ctrl+V with no editor", "9", "5", "<C-v>", "9", false},
        {"Ctrl+V, Ctrl+X, Ctrl+C in the editor", "9", "5", "<F2><C-v><C-a><C-x><C-c>", "9", true},
        {"Ctrl+Z does not undo", "9", "", "12<C-z>", "12", true},
        {"Shift+Insert pastes unfiltered", "", "abc", "<F2><S-Insert>", "abc", true},
        // One cell copied from a spreadsheet comes with a line end; several cells fill cells
        // (pastingCells).
        {"pasted text ends at its line break", "", "12\n", "<F2><S-Insert>", "12", true},
        {"editor shows what the cell keeps", "12", "34\r\n", "<F2><S-Insert>", "34", true},
        {"Ctrl, Alt and Meta with a digit type nothing", "5", "", "<C-1><A-1><M-1>", "5", false},
        {"... also in the editor", "5", "", "<F2><C-1><A-1><M-1>", "5", true},
        {"moving to another cell closes the editor", "", "", "12<Down>", "12", false},
    };
    for (const Case &c : cases) {
        for (int column : {0, 1}) {
            QTest::addRow("%s (%s)", c.name, column == 0 ? "value" : "lamps")
                << column << c.before << c.clipboard << c.keys << c.after << c.editorOpen;
        }
    }
}

void TestTableEditing::typing()
{
    QFETCH(int, column);
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    QFETCH(bool, editorOpen);

    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    table.setCell(column, 1, before.toStdString());
    controls(form).sg->setCurrentIndex(table.index(0, column));
    QGuiApplication::clipboard()->setText(clipboard);

    typeKeys(keys);

    QCOMPARE(QString::fromStdString(table.cell(column, 1)), after);
    QCOMPARE(controls(form).sg->cellEditor() != nullptr, editorOpen);
    if (QLineEdit *editor = controls(form).sg->cellEditor()) {
        QCOMPARE(editor->text(), after);
        QCOMPARE(QApplication::focusWidget(), editor);
    }
    QVERIFY(table.cell(1 - column, 1).empty());
    QVERIFY(table.cell(column, 2).empty());
}

void TestTableEditing::everyKeystrokeReachesTheCell()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    QStringList seen;
    for (const char key : {'1', '2', '0'}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        seen.append(QString::fromStdString(form.lampTable().cell(0, 1)));
    }
    QCOMPARE(seen, QStringList({"1", "12", "120"}));
    QVERIFY(controls(form).sg->cellEditor());

    // The context menu's paste goes around the keys and reaches the cell all the same.
    QGuiApplication::clipboard()->setText("abc");
    controls(form).sg->cellEditor()->selectAll();
    controls(form).sg->cellEditor()->paste();
    QCOMPARE(form.lampTable().cell(0, 1), "abc");
}

void TestTableEditing::tabLeavesAnOpenEditor()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    typeKeys("42");
    QVERIFY(controls(form).sg->cellEditor());
    typeKeys("<Tab>");
    QCOMPARE(QApplication::focusWidget(), controls(form).lesen);
    QVERIFY(!controls(form).sg->cellEditor());
    QCOMPARE(form.lampTable().cell(0, 1), "42");
    QCOMPARE(controls(form).sg->currentIndex(), form.lampTable().index(0, 0));

    controls(form).sg->setFocus();
    typeKeys("5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), controls(form).CheckBox1);
    QCOMPARE(form.lampTable().cell(0, 1), "5");
}

void TestTableEditing::clickThenType_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("waitDoubleClickInterval");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");

    QTest::newRow("current cell, typed at once") << 0 << false << "7"
                                                 << "7";
    QTest::newRow("current cell, typed after the double-click interval") << 0 << true << "7"
                                                                         << "7";
    QTest::newRow("current cell, two digits at once") << 0 << false << "78"
                                                      << "78";
    QTest::newRow("another cell, typed at once") << 1 << false << "7"
                                                 << "7";
    QTest::newRow("another cell, typed after the double-click interval") << 1 << true << "7"
                                                                         << "7";
}

// A click on the current cell opens its editor; a key typed just after it must not wait for
// the editor, nor be lost while Qt tells a click from a double click.
void TestTableEditing::clickThenType()
{
    QFETCH(int, row);
    QFETCH(bool, waitDoubleClickInterval);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    WindowFixture fixture;
    QVERIFY(writeFile(fixture.tableFile(), "5\r\n12\r\n"));
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    const std::string before = table.cell(LampTable::ValueColumn, row + 1);
    QCOMPARE(controls(form).sg->currentIndex(), table.index(0, 0));
    const QModelIndex clicked = table.index(row, 0);

    QTest::mouseClick(controls(form).sg->viewport(), Qt::LeftButton, {},
                      controls(form).sg->visualRect(clicked).center());
    QElapsedTimer sinceClick;
    sinceClick.start();
    QCOMPARE(controls(form).sg->currentIndex(), clicked);
    if (waitDoubleClickInterval)
        waitOutTheDoubleClickInterval(sinceClick);
    QCOMPARE(QString::fromStdString(table.cell(LampTable::ValueColumn, row + 1)),
             QString::fromStdString(before));
    // Only a click on the cell that was already current opens its editor.
    QCOMPARE(controls(form).sg->cellEditor() != nullptr, row == 0);
    typeKeys(keys);

    QCOMPARE(QString::fromStdString(table.cell(LampTable::ValueColumn, row + 1)), after);
    QVERIFY(controls(form).sg->cellEditor());
    QCOMPARE(controls(form).sg->cellEditor()->text(), after);
    // Nothing comes late: neither an editor that opens on the old text nor a lost key.
    waitOutTheDoubleClickInterval(sinceClick);
    QCOMPARE(QString::fromStdString(table.cell(LampTable::ValueColumn, row + 1)), after);
    QCOMPARE(controls(form).sg->cellEditor()->text(), after);
}

void TestTableEditing::arrowKeysInTheEditor_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("cells"); // value and lamps of rows 1 to 3
    QTest::addColumn<QPoint>("current");    // column and row
    QTest::addColumn<bool>("editorOpen");

    // Each case starts on the value cell of row 2, with "55" in it.
    QTest::newRow("value, Right at the end, lamps")
        << "5<Right>24" << QStringList{"", "", "5", "24", "", ""} << QPoint(1, 2) << true;
    QTest::newRow("Right inside the text moves the caret")
        << "12<Left><Right>3" << QStringList{"", "", "123", "", "", ""} << QPoint(0, 2) << true;
    QTest::newRow("Left at the start goes to the cell before")
        << "<Right>12<Left><Left><Left>3" << QStringList{"", "", "3", "12", "", ""} << QPoint(0, 2)
        << true;
    QTest::newRow("Left inside the text moves the caret")
        << "12<Left>3" << QStringList{"", "", "132", "", "", ""} << QPoint(0, 2) << true;
    QTest::newRow("no cell left of the value: the editor stays")
        << "1<Left><Left>2" << QStringList{"", "", "21", "", "", ""} << QPoint(0, 2) << true;
    QTest::newRow("no cell right of the lamps: the editor stays")
        << "<Right>1<Right>2" << QStringList{"", "", "55", "12", "", ""} << QPoint(1, 2) << true;
    QTest::newRow("Up from inside the text")
        << "12<Left><Up>3" << QStringList{"3", "", "12", "", "", ""} << QPoint(0, 1) << true;
    QTest::newRow("Down from inside the text")
        << "12<Left><Down>" << QStringList{"", "", "12", "", "", ""} << QPoint(0, 3) << false;
    QTest::newRow("Up from the end of the text")
        << "12<Up>" << QStringList{"", "", "12", "", "", ""} << QPoint(0, 1) << false;
    QTest::newRow("selected text: Right first ends the selection")
        << "<F2><Right>3" << QStringList{"", "", "553", "", "", ""} << QPoint(0, 2) << true;
    QTest::newRow("selected text: Left stays in the text")
        << "<F2><Left>3" << QStringList{"", "", "535", "", "", ""} << QPoint(0, 2) << true;
    QTest::newRow("selected text: then Right leaves")
        << "<F2><Right><Right>3" << QStringList{"", "", "55", "3", "", ""} << QPoint(1, 2) << true;
    QTest::newRow("an empty editor: Right leaves at once")
        << "<BS><Right>4" << QStringList{"", "", "", "4", "", ""} << QPoint(1, 2) << true;
    QTest::newRow("Shift+Left at the start stays in the text")
        << "12<S-Left><S-Left><S-Left>3" << QStringList{"", "", "3", "", "", ""} << QPoint(0, 2)
        << true;
    QTest::newRow("Ctrl+Right at the end stays in the text")
        << "<Right>12<C-Right>3" << QStringList{"", "", "55", "123", "", ""} << QPoint(1, 2)
        << true;
    QTest::newRow("Enter still does nothing")
        << "12<Enter>3" << QStringList{"", "", "123", "", "", ""} << QPoint(0, 2) << true;
}

void TestTableEditing::arrowKeysInTheEditor()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, cells);
    QFETCH(QPoint, current);
    QFETCH(bool, editorOpen);

    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    table.setCell(LampTable::ValueColumn, 2, "55");
    controls(form).sg->setCurrentIndex(table.index(1, 0));

    typeKeys(keys);

    QStringList after;
    for (int row = 1; row <= 3; ++row) {
        for (int column : {0, 1})
            after.append(QString::fromStdString(table.cell(column, row)));
    }
    QCOMPARE(after, cells);
    QCOMPARE(controls(form).sg->currentIndex(), table.index(current.y() - 1, current.x()));
    QCOMPARE(controls(form).sg->cellEditor() != nullptr, editorOpen);
    QCOMPARE(QApplication::focusWidget(),
             editorOpen ? static_cast<QWidget *>(controls(form).sg->cellEditor())
                        : controls(form).sg);
}

void TestTableEditing::longCellKeepsItsBytes_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("keptWhole");

    QTest::newRow("shown only") << "" << true;
    QTest::newRow("editor opened, left for another cell") << "<F2><Down>" << true;
    QTest::newRow("editor opened, left with Tab") << "<F2><Tab>" << true;
    QTest::newRow("editor opened by a letter, left with Tab") << "x<Tab>" << true;
    QTest::newRow("a digit still replaces the whole text") << "7<Tab>" << false;
}

// A cell longer than a line editor holds is drawn and edited from its start only, and only
// typing changes it.
void TestTableEditing::longCellKeepsItsBytes()
{
    QFETCH(QString, keys);
    QFETCH(bool, keptWhole);
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    std::string longCell(100000, '1');
    longCell += "end";
    table.setCell(LampTable::ValueColumn, 1, longCell);
    controls(form).sg->setCurrentIndex(table.index(0, 0));
    QCOMPARE(table.index(0, 0).data().toString().size(), LampTable::ShownLength);
    controls(form).sg->viewport()->repaint();

    typeKeys(keys);

    QCOMPARE(table.cell(LampTable::ValueColumn, 1), keptWhole ? longCell : "7");
}

void TestTableEditing::longCellIsEditedWhole_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("edited");

    // Longer than a line editor holds by default (32,767 characters).
    const QByteArray cell = QByteArray(39999, '1') + '9';
    QTest::newRow("Backspace at the end") << "<F2><End><BS>" << cell.first(39999);
    QTest::newRow("a digit at the end") << "<F2><End>5" << cell + '5';
    QTest::newRow("Delete at the start") << "<F2><Home><Delete>" << cell.sliced(1);
}

// An edit of a cell longer than a line editor's default limit changes only what was typed.
void TestTableEditing::longCellIsEditedWhole()
{
    QFETCH(QString, keys);
    QFETCH(QByteArray, edited);
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    table.setCell(LampTable::ValueColumn, 1, std::string(39999, '1') + '9');
    controls(form).sg->setCurrentIndex(table.index(0, 0));

    typeKeys(keys + "<Enter>");

    QCOMPARE(table.cell(LampTable::ValueColumn, 1).size(), std::size_t(edited.size()));
    QCOMPARE(QByteArray::fromStdString(table.cell(LampTable::ValueColumn, 1)), edited);
    form.close();
    QVERIFY(fileContents(fixture.tableFile()).startsWith(edited + "\r\n\r\n"));
}

void TestTableEditing::plusAppendsEmptyRowsAndKeepsTheView()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    table.setGridRowCount(3);
    table.setDataRows({{"1", "1"},
                       {"2", "2"},
                       {"3", "3"},
                       {"4", "4"},
                       {"5", "5"},
                       {"6", "6"},
                       {"7", "7"},
                       {"8", "8"},
                       {"9", "9"},
                       {"10", "1"},
                       {"11", "2"},
                       {"12", "3"},
                       {"13", "4"},
                       {"14", "5"},
                       {"15", "1"},
                       {"16", "2"},
                       {"17", "3"}});
    controls(form).sg->setCurrentIndex(table.index(2, 1));
    controls(form).sg->verticalScrollBar()->setValue(1);
    const int scrolled = controls(form).sg->verticalScrollBar()->value();

    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(controls(form).Button2, Qt::LeftButton);

    QCOMPARE(table.gridRowCount(), 21);
    for (int row = 18; row <= 20; ++row) {
        QVERIFY(table.cell(0, row).empty());
        QVERIFY(table.cell(1, row).empty());
    }
    QCOMPARE(table.cell(0, 17), "17");
    QCOMPARE(controls(form).sg->currentIndex(), table.index(2, 1));
    QCOMPARE(controls(form).sg->verticalScrollBar()->value(), scrolled);
}

void TestTableEditing::werteAnShowsAndHidesTableAndPlus()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    const QList<bool> visibleAfterClick{true, false, true, false};
    for (const bool visible : visibleAfterClick) {
        QTest::mouseClick(controls(form).CheckBox1, Qt::LeftButton);
        QCOMPARE(controls(form).sg->isVisible(), visible);
        QCOMPARE(controls(form).Button2->isVisible(), visible);
    }
    QVERIFY(!controls(form).CheckBox1->isChecked());

    // The Space key clicks it too.
    controls(form).CheckBox1->setFocus();
    QTest::keyClick(controls(form).CheckBox1, Qt::Key_Space);
    QVERIFY(controls(form).CheckBox1->isChecked());
    QVERIFY(controls(form).sg->isVisible());
}

void TestTableEditing::pastingCells_data()
{
    QTest::addColumn<QPoint>("start"); // column and data row of the current cell
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("cells"); // of a table of three rows "1" "2", "3" "4", "5" ""

    const QPoint value1(0, 1);
    QTest::newRow("rows from a spreadsheet, no editor open")
        << value1 << "<S-Insert>"
        << "7\t13\n8\t2\n"
        << QStringList{"7", "13", "8", "2", "5", ""};
    QTest::newRow("into an open editor") << value1 << "<F2><S-Insert>"
                                         << "7\t13\n8\t2\n"
                                         << QStringList{"7", "13", "8", "2", "5", ""};
    QTest::newRow("into an editor with typed text") << value1 << "9<S-Insert>"
                                                    << "7\t13\n8\t2\n"
                                                    << QStringList{"7", "13", "8", "2", "5", ""};
    QTest::newRow("one column of values") << QPoint(0, 2) << "<S-Insert>"
                                          << "10\n11\n"
                                          << QStringList{"1", "2", "10", "4", "11", ""};
    QTest::newRow("from the lamp cell: cells past the lamps are left out")
        << QPoint(1, 1) << "<S-Insert>"
        << "13\t99\n24\t98" << QStringList{"1", "13", "3", "24", "5", ""};
    QTest::newRow("rows added at the end as needed")
        << QPoint(0, 3) << "<S-Insert>"
        << "7\t1\n8\t2\n9\t3\n"
        << QStringList{"1", "2", "3", "4", "7", "1", "8", "2", "9", "3"};
    QTest::newRow("digits only, as typing allows") << value1 << "<S-Insert>"
                                                   << " 07 V\t1, 3a\n+8\t-\n"
                                                   << QStringList{"07", "13", "8", "", "5", ""};
    QTest::newRow("CR LF and a lone CR end rows")
        << value1 << "<S-Insert>"
        << "7\t1\r\n8\t2\r9" << QStringList{"7", "1", "8", "2", "9", ""};
    QTest::newRow("an empty cell empties its cell") << value1 << "<S-Insert>"
                                                    << "\t5\n"
                                                    << QStringList{"", "5", "3", "4", "5", ""};
    QTest::newRow("one cell, no editor open: its digits")
        << QPoint(1, 2) << "<S-Insert>"
        << "35 \n"
        << QStringList{"1", "2", "3", "35", "5", ""};
    QTest::newRow("Ctrl+V pastes nothing, no editor open")
        << value1 << "<C-v>"
        << "7\t13\n"
        << QStringList{"1", "2", "3", "4", "5", ""};
    QTest::newRow("Ctrl+V pastes nothing into an open editor")
        << value1 << "<F2><C-v>"
        << "7\t13\n"
        << QStringList{"1", "2", "3", "4", "5", ""};
}

// Cells copied from a spreadsheet (tab and line separated) fill the cells from the current one
// down and right, digits only.
void TestTableEditing::pastingCells()
{
    QFETCH(QPoint, start);
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, cells);

    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    table.setDataRows({{"1", "2"}, {"3", "4"}, {"5", ""}});
    const QModelIndex current = table.index(start.y() - 1, start.x());
    controls(form).sg->setCurrentIndex(current);
    QGuiApplication::clipboard()->setText(clipboard);

    typeKeys(keys);

    QCOMPARE(cellsOf(table), cells);
    QCOMPARE(controls(form).sg->currentIndex(), current);
    // A paste of cells ends in the table, as after typing into them.
    if (clipboard.contains(u'\t') && !keys.contains("<C-v>")) {
        QVERIFY(!controls(form).sg->cellEditor());
        QCOMPARE(QApplication::focusWidget(), controls(form).sg);
    }
}

// The editor's context menu pastes as Shift+Insert does.
void TestTableEditing::contextMenuPastesCells()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    table.setDataRows({{"1", "2"}, {"", ""}});
    QGuiApplication::clipboard()->setText("7\t13\n8\t2\n9\t3\n");
    typeKeys("<F2>");
    QLineEdit *editor = controls(form).sg->cellEditor();
    QVERIFY(editor);

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, editor->rect().center(),
                                editor->mapToGlobal(editor->rect().center()));
    QCoreApplication::sendEvent(editor, &menuEvent);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *paste = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    }
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    menu->close();

    QCOMPARE(cellsOf(table), (QStringList{"7", "13", "8", "2", "9", "3"}));
    QVERIFY(!controls(form).sg->cellEditor());
}

void TestTableEditing::deleteEmptiesTheSelectedCells_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("the current cell") << "<Delete>" << QStringList{"", "2", "3", "4"};
    QTest::newRow("a range") << "<S-Right><S-Down><Delete>" << QStringList{"", "", "", ""};
    QTest::newRow("a column") << "<S-Down><Delete>" << QStringList{"", "2", "", "4"};
    QTest::newRow("in the editor, the character after the caret")
        << "<F2><Home><Delete>" << QStringList{"", "2", "3", "4"};
    QTest::newRow("in the editor, after the caret at the end")
        << "<F2><End><Delete>" << QStringList{"1", "2", "3", "4"};
}

// Delete with no editor open empties what is selected; in the editor it deletes as it does.
void TestTableEditing::deleteEmptiesTheSelectedCells()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, cells);
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    table.setDataRows({{"1", "2"}, {"3", "4"}});
    controls(form).sg->setCurrentIndex(table.index(0, 0));

    typeKeys(keys);

    QCOMPARE(cellsOf(table), cells);
}

void TestTableEditing::keysGoWhereTheTableShowsItsCellAfterAClick_data()
{
    QTest::addColumn<QString>("clicked");

    QTest::newRow("lesen") << "lesen";
    QTest::newRow("+") << "Button2";
    QTest::newRow("Werte an") << "CheckBox1";
}

// Click a lamp cell, click "lesen", press Left, type 6: the 6 goes into the value cell left of
// the lamp cell, which the table shows as current, not over the lamp cell.
void TestTableEditing::keysGoWhereTheTableShowsItsCellAfterAClick()
{
    QFETCH(QString, clicked);
    WindowFixture fixture;
    QVERIFY(writeFile(fixture.tableFile(), "5\r\n12\r\n"));
    TForm1 &form = fixture.show();
    LampTable &table = form.lampTable();
    StringGrid *sg = controls(form).sg;
    const QModelIndex lampCell = table.index(0, LampTable::LampColumn);

    QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, sg->visualRect(lampCell).center());
    QCOMPARE(sg->currentIndex(), lampCell);
    QTest::mouseClick(form.findChild<QAbstractButton *>(clicked), Qt::LeftButton);
    QVERIFY(sg->isVisible());
    typeKeys("<Left>6");

    QCOMPARE(table.cell(LampTable::LampColumn, 1), "12");
    QCOMPARE(table.cell(LampTable::ValueColumn, 1), "6");
    QCOMPARE(sg->currentIndex(), table.index(0, LampTable::ValueColumn));
    QCOMPARE(QApplication::focusWidget(), sg->cellEditor());

    // Tab still reaches the control.
    typeKeys("<Tab>");
    QCOMPARE(QApplication::focusWidget(), controls(form).lesen);
}

QTEST_MAIN(TestTableEditing)
#include "tst_main_window_table_editing.moc"
