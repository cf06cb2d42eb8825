#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class QLineEdit;
class CellEditorDelegate;

// A table view that handles typing as a string grid does: every character typed while it
// has the focus is raised as keyPress first, before the grid or its cell editor acts on it.
// Printable characters and Backspace open the editor on the current cell, its text selected,
// and then go to the editor. A click on the current cell opens the editor at once, not after
// the double-click interval, so no key typed just after it is lost. Enter and Escape neither
// open nor close it, Tab leaves the grid, the arrow keys leave it for the neighbouring cell as
// in a spreadsheet, and every change in the editor is written to the cell at once.
//
// Pasting goes as in a spreadsheet too. Shift+Insert with no editor open drops the clipboard's
// text onto the current cell (the model's dropMimeData). Text of several cells, which only a
// paste or a drop can bring into an editor (Shift+Insert, its context menu, the middle button),
// is dropped onto the editor's cell as well, and the editor closes; text of one cell goes into
// the editor as it is. Delete with no editor open empties the selected cells.
class StringGrid : public QTableView
{
    Q_OBJECT

public:
    explicit StringGrid(QWidget *parent = nullptr);
    using QTableView::edit;

    // The open cell editor, or nullptr.
    QLineEdit *cellEditor() const;

    // A string grid always has a current cell: the first one, also after a reset.
    void setModel(QAbstractItemModel *model) override;

signals:
    // Setting key to 0 discards the character.
    void keyPress(QObject *sender, char &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class CellEditorDelegate;
    // True when the key press is used up and the editor must not see it.
    bool editorKeyPress(QLineEdit *editor, QKeyEvent *event);
    // True when what an editor was just given was pasted cells, which went to the cells instead.
    bool pastedCellsIntoEditor(QLineEdit *editor);
    void dropTextOnCell(const QString &text, const QModelIndex &cell);
    void emptySelectedCells();

    CellEditorDelegate *delegate_;
    bool forwardingToEditor_ = false;
    QPersistentModelIndex clickedToEdit_;
};
