#pragma once

#include <QList>
#include <QString>
#include <functional>

class DiagramView;
class QAction;
class QKeySequence;
class QWidget;

// Every command of "Verlauf" as one QAction, built once: its text, its keys, what it does and
// the menu it is in. The menu bar, the diagram's context menu and the F1 list are made from
// this list, and a test checks the README's key table and the man page against it.
class HistoryActions
{
public:
    enum class Menu
    {
        File,
        View,
        Measure,
        Help,
        None // keys only, as panning and choosing a row
    };

    struct Command
    {
        QAction *action;
        Menu menu;
    };

    // The window's own commands.
    struct WindowCommands
    {
        std::function<void()> open;
        std::function<void()> saveAs;
        std::function<void()> showFigures;
        std::function<void()> showKeys;
    };

    // The actions are the window's, whose keys they take while it or a child has the focus.
    HistoryActions(QWidget &window, DiagramView &diagram, const WindowCommands &commands);

    const QList<Command> &commands() const { return commands_; }
    QList<QAction *> of(Menu menu) const;
    // Messen › Cursor setzen, which the context menu puts where it was asked for instead.
    const QAction *placeCursor() const { return placeCursor_; }

    // "Datei", "Ansicht", "Messen", "Hilfe"; empty for None.
    static QString menuTitle(Menu menu);
    // The keys as a German keyboard names them: "Strg+→", "Umschalt+K", "Bild ↑", "Pos1".
    static QString keysText(const QList<QKeySequence> &keys);
    // A command's name in a menu, without its accelerator's &: "Speichern unter …".
    static QString plainText(const QAction &action);
    // The list F1 shows: every command with its keys and what it does, and the mouse's part.
    QString keysHelp() const;

private:
    QAction *add(Menu menu, const QString &text, const QList<QKeySequence> &keys,
                 const QString &help, const std::function<void()> &run);

    QWidget &window_;
    QList<Command> commands_;
    QAction *placeCursor_ = nullptr;
};
