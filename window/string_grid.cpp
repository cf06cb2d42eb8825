#include "window/string_grid.h"

#include "table/pasted_cells.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include <limits>
#include <optional>
#include <utility>

namespace {

// The 8-bit character a key press types, or nothing for keys that type none (arrows, F2,
// Delete, Shift+Insert). Ctrl with a letter types the control character, as Ctrl+C types 3;
// any other key held with Ctrl, Alt or Meta types nothing.
std::optional<unsigned char> typedCharacter(const QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Delete) // some platforms give it the text DEL
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return static_cast<unsigned char>(key - Qt::Key_A + 1);
        return std::nullopt;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return std::nullopt;
    const char16_t c = text.front().unicode();
    return static_cast<unsigned char>(c <= 0xFF ? c : '?');
}

bool opensEditor(unsigned char c)
{
    return c == '\b' || c >= ' ';
}

// Up and Down always go to the row above or below; Left and Right go to the neighbouring cell
// from the start or the end of the text, as in a spreadsheet. With text selected they first
// end the selection, and held with Shift or Ctrl they stay in the text.
bool arrowLeavesEditor(const QLineEdit *editor, const QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        return true;
    if ((key != Qt::Key_Left && key != Qt::Key_Right) ||
        (event->modifiers() & ~Qt::KeypadModifier) || editor->hasSelectedText())
        return false;
    const int caret = editor->cursorPosition();
    return key == Qt::Key_Left ? caret == 0 : caret == editor->text().size();
}

} // namespace

// Plain text editors whose key presses go through the grid first.
class CellEditorDelegate : public QStyledItemDelegate
{
public:
    explicit CellEditorDelegate(StringGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QLineEdit *editor() const { return editor_; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        // Its default of 32,767 characters would cut a longer cell at the first keystroke.
        editor->setMaxLength(std::numeric_limits<int>::max());
        // Text from an input method would go around the key filter.
        editor->setAttribute(Qt::WA_InputMethodEnabled, false);
        connect(editor, &QLineEdit::textEdited, this, [this, editor] {
            if (!grid_->pastedCellsIntoEditor(editor))
                emit const_cast<CellEditorDelegate *>(this)->commitData(editor);
        });
        editor_ = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Each keystroke comes back here through the model; setting the same text again
        // would move the caret to the end.
        auto *lineEdit = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (lineEdit->text() != text)
            lineEdit->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // Leaving an editor commits it too. Only typing may change the cell: an editor that
        // holds a long cell cut short must not shorten it just by being opened and left.
        if (!static_cast<QLineEdit *>(editor)->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
        // The cell keeps one line of Latin-1 text, maybe less than was pasted: show what it
        // holds, also when that is what it held before.
        setEditorData(editor, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The base filter would close the editor on Enter and Escape and walk cells on Tab.
        if (event->type() == QEvent::KeyPress && object == editor_)
            return grid_->editorKeyPress(editor_, static_cast<QKeyEvent *>(event));
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    StringGrid *grid_;
    mutable QPointer<QLineEdit> editor_;
};

StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent), delegate_(new CellEditorDelegate(this))
{
    setItemDelegate(delegate_);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed);
    setTabKeyNavigation(false);
}

QLineEdit *StringGrid::cellEditor() const
{
    QLineEdit *editor = delegate_->editor();
    return editor && editor->isVisible() ? editor : nullptr;
}

void StringGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (!model)
        return;
    const auto toFirstCell = [this] { setCurrentIndex(this->model()->index(0, 0)); };
    // Connected after the selection model, which clears the current cell on a reset.
    connect(model, &QAbstractItemModel::modelReset, this, toFirstCell);
    toFirstCell();
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    const std::optional<unsigned char> typed = typedCharacter(event);
    // Ctrl+V types a character, which the filter discards: Shift+Insert is left to paste.
    if (!typed && event->matches(QKeySequence::Paste)) {
        event->accept();
        dropTextOnCell(QGuiApplication::clipboard()->text(), currentIndex());
        return;
    }
    if (!typed && event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        emptySelectedCells();
        return;
    }
    if (!typed) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (opensEditor(*typed)) {
        // As if typed into the editor: open it with the cell's text selected, and let the
        // character go through the filter there.
        if (!cellEditor())
            edit(currentIndex());
        // An editor that ignores the key passes it back up to the grid: take it only once.
        if (forwardingToEditor_)
            return;
        if (QLineEdit *editor = cellEditor()) {
            const QScopedValueRollback forwarding(forwardingToEditor_, true);
            QCoreApplication::sendEvent(editor, event);
        }
        return;
    }
    // Other control characters mean nothing to the grid once the handler has seen them.
    char key = char(*typed);
    emit keyPress(this, key);
}

bool StringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Qt opens the editor for a click on the selected cell only after the double-click
    // interval, and a key typed meanwhile finds no editor and is lost: the release of the
    // click opens it instead.
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked)) {
        clickedToEdit_ = index;
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // Only once the view has handled the release, which ends any state but editing.
    const QPersistentModelIndex clicked = std::exchange(clickedToEdit_, {});
    if (clicked.isValid())
        edit(clicked);
}

bool StringGrid::pastedCellsIntoEditor(QLineEdit *editor)
{
    // Typing brings neither a tab nor a line end into an editor.
    const QString text = editor->text();
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r'))
        return false;
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        const QString pasted = QGuiApplication::clipboard()->text(mode);
        if (pasted.isEmpty() || !holdsSeveralCells(pasted) || !text.contains(pasted))
            continue;
        // The editor lets go of what it was given: the cells take it.
        const QModelIndex cell = currentIndex();
        editor->setText(cell.data(Qt::EditRole).toString());
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        dropTextOnCell(pasted, cell);
        return true;
    }
    return false;
}

void StringGrid::dropTextOnCell(const QString &text, const QModelIndex &cell)
{
    if (!cell.isValid() || text.isEmpty())
        return;
    QMimeData data;
    data.setText(text);
    model()->dropMimeData(&data, Qt::CopyAction, -1, -1, cell);
}

void StringGrid::emptySelectedCells()
{
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid())
        cells.append(currentIndex());
    for (const QModelIndex &cell : cells)
        model()->setData(cell, QString(), Qt::EditRole);
}

bool StringGrid::editorKeyPress(QLineEdit *editor, QKeyEvent *event)
{
    const bool plainTab = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plainTab && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(event->key() == Qt::Key_Tab);
        return true;
    }
    if (arrowLeavesEditor(editor, event)) {
        // Moving to another cell closes the editor.
        QTableView::keyPressEvent(event);
        return true;
    }
    const std::optional<unsigned char> typed = typedCharacter(event);
    if (!typed) {
        // The editor would insert the character of Alt or Meta with a key.
        return !event->text().isEmpty() &&
               (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    }
    char key = char(*typed);
    emit keyPress(this, key);
    return key == 0;
}
