/*
 * Drives one HistoryWindow through its command list and checks that the written key tables, the
 * menus and the help dialog agree with it. The HistoryActions list held by the window is the
 * reference: both documents are cut down to the same "keys | menu › item" lines and compared with
 * it, order included. For the menus, the same command is run by key in one window and by menu in a
 * second, and the two are compared through a text of their state. Shown builds such a window over
 * a fixed record, so two instances start out alike.
 */
#include "history_view/diagram_view.h"
#include "history_view/history_actions.h"
#include "history_view/history_window.h"
#include "record/change_store.h"
#include "tests/support/file_contents.h"
#include "tests/support/record_table.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// Every command as the README's table and the man page list it: "keys | menu › item".
QStringList commandLines(const HistoryActions &actions)
{
    QStringList lines;
    for (const HistoryActions::Command &command : actions.commands()) {
        // Menu titles carry an ampersand that marks the access key; it has to go, as the documents
        // show the bare title.
        const QString menu = HistoryActions::menuTitle(command.menu).remove(u'&');
        const QString keys = HistoryActions::keysText(command.action->shortcuts());
        // A dash stands for missing keys or a missing menu. Without a menu the item's name is left
        // out as well, so such a line ends in " | –".
        lines << (keys.isEmpty() ? QStringLiteral("–") : keys) + QStringLiteral(" | ") +
                     (menu.isEmpty() ? QStringLiteral("–")
                                     : menu + QStringLiteral(" › ") +
                                           HistoryActions::plainText(*command.action));
    }
    return lines;
}

// The README's key table of "Verlauf": its rows' first two cells.
QStringList readmeLines(const QString &readme)
{
    QStringList lines;
    // A missing heading gives a one-line list instead of an empty one, so the comparison fails
    // with a text that says why.
    const qsizetype table = readme.indexOf(QStringLiteral("| Keys | Menu | What it does |"));
    if (table < 0)
        return {QStringLiteral("no key table")};
    const QStringList rows = readme.mid(table).split(u'\n');
    // The count starts at 2 to pass the heading and the rule under it, and the table ends at the
    // first line without a leading bar.
    for (qsizetype i = 2; i < rows.size() && rows[i].startsWith(u'|'); ++i) {
        // Splitting "| F1 | Menu › Item | Text |" at " | " leaves "| F1" as the first cell, so
        // mid(2) takes off the bar and space at its front.
        const QStringList cells = rows[i].split(QStringLiteral(" | "));
        lines << cells[0].mid(2) + QStringLiteral(" | ") + cells[1];
    }
    return lines;
}

// The man page's section KEYS IN VERLAUF: each .TP entry's keys and the menu before its colon.
QStringList manLines(const QString &man)
{
    QStringList lines;
    const qsizetype section = man.indexOf(QStringLiteral(".SH KEYS IN VERLAUF\n"));
    if (section < 0)
        return {QStringLiteral("no section")};
    const QStringList rows = man.mid(section).split(u'\n');
    // Row 0 is the section's own heading, which would end the loop at once. An entry takes three
    // rows, hence the bound i + 2.
    for (qsizetype i = 1; i + 2 < rows.size() && !rows[i].startsWith(QStringLiteral(".SH")); ++i) {
        if (rows[i] != QStringLiteral(".TP"))
            continue;
        // The first three characters are the font request and its space. Quotes and the escaped
        // hyphen are man page notation and are turned back into plain text for the comparison.
        QString keys = rows[i + 1].mid(3);
        keys.remove(u'"').replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const QString menu = rows[i + 2].left(rows[i + 2].indexOf(u':'));
        lines << keys + QStringLiteral(" | ") + menu;
    }
    return lines;
}

// The members depend on their order: the window is built on the store and the diagram is a
// reference into the window.
struct Shown
{
    ChangeStore store = recordFromTable(QStringLiteral("0L 1000H 3000L 3500H 8000L 10000e"));
    // The end comes from the store and not from the machine's clock, so two windows built one
    // after the other can show the same times.
    HistoryWindow window{store, [this] { return store.end() + std::chrono::milliseconds(100); }};
    DiagramView &diagram = window.diagram();

    Shown()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("Verlauf was not shown");
        // Qt matches a window's shortcuts only while that window is active, so this has to come
        // before a test presses keys.
        window.activateWindow();
        diagram.setFocus();
        window.showAll();
        // Something to measure from: a cursor on an edge, the view zoomed in on it.
        diagram.placeCursor(atMsecs(3000));
        diagram.zoomIn();
    }
    // What a command changes.
    QString state() const
    {
        // A cursor that is not set is written as the smallest RecordTime, which keeps "no cursor"
        // apart from a cursor on the record. The figures are filled in last and the box is
        // appended, so a percent sign in their text is not taken for a placeholder.
        const MeasuringState &measuring = diagram.measuring();
        return QStringLiteral("view %1+%2 cursor %3 second %4 row %5 | %6")
                   .arg(diagram.view().start().time_since_epoch().count())
                   .arg(diagram.view().span().count())
                   .arg(measuring.cursor().value_or(RecordTime::min()).time_since_epoch().count())
                   .arg(measuring.secondCursor()
                            .value_or(RecordTime::min())
                            .time_since_epoch()
                            .count())
                   .arg(measuring.row())
                   .arg(figures()) +
               box();
    }
    QString figures() const
    {
        return window.findChild<QLabel *>(QStringLiteral("Pulszahlen"))->text();
    }
    // The box a command opened: its caption and text.
    QString box() const
    {
        // A box that exists but is hidden counts as none, so the state then ends with the figures.
        const QMessageBox *box = window.findChild<QMessageBox *>();
        if (!box || !box->isVisible())
            return {};
        return QStringLiteral(" | box %1: %2").arg(box->windowTitle(), box->text());
    }
    // Finds an action by the titles a user reads, without access key marks, and gives null when
    // the menu or the item is not there.
    QAction *menuItem(const QString &menu, const QString &item) const
    {
        for (QAction *top : window.findChild<QMenuBar *>()->actions()) {
            if (top->text().remove(u'&') != menu)
                continue;
            for (QAction *action : top->menu()->actions()) {
                if (HistoryActions::plainText(*action) == item)
                    return action;
            }
        }
        return nullptr;
    }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows that the slot of
// the same name fetches.
class TestHistoryActions : public QObject
{
    Q_OBJECT

private slots:
    void keysAreListedOnce();
    void menuItemsDoWhatTheirKeysDo_data();
    void menuItemsDoWhatTheirKeysDo();
    void helpListsEveryCommand();
};

// The README's table and the man page list the keys of the one list the window is made from.
void TestHistoryActions::keysAreListedOnce()
{
    Shown shown;
    // The lists are compared whole, so a command that is missing, extra or in another place in a
    // document fails as well.
    const QStringList commands = commandLines(shown.window.actions());
    QCOMPARE(readmeLines(QString::fromUtf8(fileContents(QFINDTESTDATA("../../README.md")))),
             commands);
    QCOMPARE(
        manLines(QString::fromUtf8(fileContents(QFINDTESTDATA("../../packaging/portlampen.1")))),
        commands);
}

// Makes one row for each command of the View and Measure menus, read from a real window, so a new
// command there is tested without a change here.
void TestHistoryActions::menuItemsDoWhatTheirKeysDo_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    // The caption of the box an item answers in; the box shows the figures below the diagram.
    QTest::addColumn<QString>("box");
    // An item that is not in this table gets an empty caption, which the test reads as "opens no
    // box".
    const QHash<QString, QString> boxes{{QStringLiteral("Kennzahlen des Bereichs"),
                                         QStringLiteral("Verlauf – Kennzahlen des Bereichs")}};

    Shown shown;
    for (const HistoryActions::Command &command : shown.window.actions().commands()) {
        if (command.menu != HistoryActions::Menu::View &&
            command.menu != HistoryActions::Menu::Measure)
            continue;
        const QString item = HistoryActions::plainText(*command.action);
        QTest::addRow("%s", qPrintable(item))
            << HistoryActions::menuTitle(command.menu).remove(u'&') << item << boxes.value(item);
    }
}

// The key is pressed before the second window is built, because building that one makes it the
// active window, and shortcuts follow the active window.
void TestHistoryActions::menuItemsDoWhatTheirKeysDo()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, box);

    Shown byKey;
    QAction *keyed = byKey.menuItem(menu, item);
    QVERIFY(keyed);
    // Cursor setzen has no key: it does what Shift+→ does without a cursor.
    if (keyed->shortcuts().isEmpty()) {
        byKey.diagram.removeCursors();
        QTest::keyClick(&byKey.diagram, Qt::Key_Right, Qt::ShiftModifier);
    } else {
        // The first shortcut stands for the command, and of it the first key combination.
        const QKeyCombination key = keyed->shortcuts().constFirst()[0];
        QTest::keyClick(&byKey.diagram, key.key(), key.keyboardModifiers());
    }
    Shown byMenu;
    QAction *chosen = byMenu.menuItem(menu, item);
    if (keyed->shortcuts().isEmpty())
        byMenu.diagram.removeCursors();
    // Taken after the cursors are removed, so that a difference later on comes from the command
    // alone.
    const QString before = byMenu.state();
    chosen->trigger();
    // Equal states alone would also pass if key and item both did nothing, hence the check against
    // the state before.
    QCOMPARE(byMenu.state(), byKey.state());
    if (item != QStringLiteral("Alles zeigen"))
        QVERIFY2(byMenu.state() != before, qPrintable(before));
    QCOMPARE(byMenu.box(), box.isEmpty()
                               ? QString()
                               : QStringLiteral(" | box %1: %2").arg(box, byMenu.figures()));
}

// Checks the help text against the command list first, then the dialog against the help text.
void TestHistoryActions::helpListsEveryCommand()
{
    Shown shown;
    QTest::keyClick(&shown.diagram, Qt::Key_F1);
    QDialog *help = nullptr;
    // The dialog is looked up anew at each try, as it may not exist yet when the key press
    // returns.
    QTRY_VERIFY((help = shown.window.findChild<QDialog *>(QStringLiteral("Tasten"))) &&
                help->isVisible());
    QCOMPARE(help->windowTitle(), "Verlauf – Tasten");
    const QString list = shown.window.actions().keysHelp();
    for (const HistoryActions::Command &command : shown.window.actions().commands()) {
        const QString keys = HistoryActions::keysText(command.action->shortcuts());
        // The expected row is escaped whole and its own tags are then put back. An ampersand in a
        // status tip thus becomes "&amp;", as HTML needs it, while <b> and the cell borders stay
        // markup.
        QVERIFY2(
            list.contains(
                QStringLiteral("<b>%1</b></td><td>%2")
                    .arg(keys.isEmpty() ? QStringLiteral("–") : keys, command.action->statusTip())
                    .toHtmlEscaped()
                    .replace(QStringLiteral("&lt;b&gt;"), "<b>")
                    .replace(QStringLiteral("&lt;/b&gt;&lt;/td&gt;&lt;td&gt;"), "</b></td><td>")),
            qPrintable(keys));
    }
    // The window shows that list.
    QTextDocument shownList;
    // Both sides go through a text document, so that they differ only if the content does and not
    // by how HTML is laid out as plain text.
    shownList.setHtml(list);
    QCOMPARE(help->findChild<QTextBrowser *>()->toPlainText(), shownList.toPlainText());
    // Enter in the list closes it.
    QTest::keyClick(help->findChild<QTextBrowser *>(), Qt::Key_Return);
    // Waits until the dialog is gone from the window's children, which asks for more than that it
    // is hidden.
    QTRY_VERIFY(!shown.window.findChild<QDialog *>(QStringLiteral("Tasten")));
}

QTEST_MAIN(TestHistoryActions)
#include "tst_history_actions.moc"
