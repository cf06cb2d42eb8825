#include "history_view/history_actions.h"

#include "export/export_formats.h"
#include "history_view/diagram_view.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace {

using Extreme = MeasuringState::Extreme;

constexpr double PanStep = 0.1;

QString keyName(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_PageUp:
        return QStringLiteral("Bild ↑");
    case Qt::Key_PageDown:
        return QStringLiteral("Bild ↓");
    case Qt::Key_Home:
        return QStringLiteral("Pos1");
    case Qt::Key_End:
        return QStringLiteral("Ende");
    case Qt::Key_Insert:
        return QStringLiteral("Einfg");
    case Qt::Key_Escape:
        return QStringLiteral("Esc");
    default:
        return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

QString keyText(const QKeySequence &sequence)
{
    const QKeyCombination combination = sequence[0];
    QString text;
    if (combination.keyboardModifiers() & Qt::ControlModifier)
        text += QStringLiteral("Strg+");
    if (combination.keyboardModifiers() & Qt::ShiftModifier)
        text += QStringLiteral("Umschalt+");
    return text + keyName(combination.key());
}

// The export formats as a list in German: "CSV-Protokoll, PNG, SVG oder VCD".
QString formatNames()
{
    QStringList names;
    for (const ExportFormat &format : exportFormats())
        names << QString::fromUtf8(format.name);
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(" oder ") + last;
}

} // namespace

HistoryActions::HistoryActions(QWidget &window, DiagramView &diagram,
                               const WindowCommands &commands)
    : window_(window)
{
    DiagramView *view = &diagram;
    add(Menu::File, QStringLiteral("Ö&ffnen …"), {Qt::CTRL | Qt::Key_O},
        QStringLiteral("ein Protokoll in einem eigenen Fenster zeigen"), commands.open);
    add(Menu::File, QStringLiteral("&Speichern unter …"), {Qt::CTRL | Qt::Key_S},
        QStringLiteral("den sichtbaren Bereich als ") + formatNames(), commands.saveAs);
    add(Menu::File, QStringLiteral("Bild &kopieren"), {Qt::CTRL | Qt::Key_C},
        QStringLiteral("das Diagramm als Bild in die Zwischenablage"),
        [view] { view->copyPicture(); });
    add(Menu::File, QStringLiteral("Sch&ließen"), {Qt::CTRL | Qt::Key_W},
        QStringLiteral("dieses Fenster schließen"), [this] { window_.close(); });

    add(Menu::View, QStringLiteral("&Vergrößern"), {Qt::Key_Plus, Qt::Key_Equal},
        QStringLiteral("hineinzoomen, um den Zeiger oder die Mitte"), [view] { view->zoomIn(); });
    add(Menu::View, QStringLiteral("Ver&kleinern"), {Qt::Key_Minus}, QStringLiteral("herauszoomen"),
        [view] { view->zoomOut(); });
    add(Menu::View, QStringLiteral("&Alles zeigen"), {Qt::Key_Home},
        QStringLiteral("den ganzen Verlauf zeigen"), [view] { view->showAll(); });
    add(Menu::View, QStringLiteral("Dem &Ende folgen"), {Qt::Key_End},
        QStringLiteral("dem neuesten Wert folgen"), [view] { view->follow(); });
    add(Menu::None, QStringLiteral("Nach links"), {Qt::Key_Left},
        QStringLiteral("um ein Zehntel nach links verschieben"), [view] { view->pan(-PanStep); });
    add(Menu::None, QStringLiteral("Nach rechts"), {Qt::Key_Right},
        QStringLiteral("um ein Zehntel nach rechts verschieben"), [view] { view->pan(PanStep); });
    add(Menu::None, QStringLiteral("Seite zurück"), {Qt::Key_PageUp},
        QStringLiteral("um eine ganze Breite nach links"), [view] { view->pan(-1); });
    add(Menu::None, QStringLiteral("Seite vor"), {Qt::Key_PageDown},
        QStringLiteral("um eine ganze Breite nach rechts"), [view] { view->pan(1); });
    add(Menu::None, QStringLiteral("Zeile darüber"), {Qt::Key_Up},
        QStringLiteral("die Zeile darüber wählen"),
        [view] { view->chooseRow(view->measuring().row() - 1); });
    add(Menu::None, QStringLiteral("Zeile darunter"), {Qt::Key_Down},
        QStringLiteral("die Zeile darunter wählen"),
        [view] { view->chooseRow(view->measuring().row() + 1); });

    placeCursor_ =
        add(Menu::Measure, QStringLiteral("&Cursor setzen"), {},
            QStringLiteral(
                "Cursor in die Mitte der Ansicht, aus dem Kontextmenü an die Stelle des Klicks"),
            [view] { view->placeCursorInMiddle(); });
    add(Menu::Measure, QStringLiteral("&Zweiter Cursor"), {Qt::Key_Insert, Qt::Key_M},
        QStringLiteral("zweiter Cursor, wo der erste steht"), [view] { view->dropSecondCursor(); });
    add(Menu::Measure, QStringLiteral("Cursor &entfernen"), {Qt::Key_Escape},
        QStringLiteral("beide Cursor entfernen"), [view] { view->removeCursors(); });
    add(Menu::Measure, QStringLiteral("&Nächste Änderung"),
        {Qt::CTRL | Qt::Key_Right, Qt::Key_Period},
        QStringLiteral("Cursor zur nächsten Änderung der Zeile"), [view] { view->step(true); });
    add(Menu::Measure, QStringLiteral("&Vorige Änderung"), {Qt::CTRL | Qt::Key_Left, Qt::Key_Comma},
        QStringLiteral("Cursor zur vorigen Änderung der Zeile"), [view] { view->step(false); });
    add(Menu::None, QStringLiteral("Cursor ein Pixel nach rechts"), {Qt::SHIFT | Qt::Key_Right},
        QStringLiteral("Cursor um ein Pixel nach rechts"), [view] { view->stepPixel(1); });
    add(Menu::None, QStringLiteral("Cursor ein Pixel nach links"), {Qt::SHIFT | Qt::Key_Left},
        QStringLiteral("Cursor um ein Pixel nach links"), [view] { view->stepPixel(-1); });
    add(Menu::Measure, QStringLiteral("&Kürzester Puls hoch"), {Qt::Key_K},
        QStringLiteral("kürzesten Puls hoch zeigen; in der Zeile Wert: die kürzeste Zeit "
                       "zwischen zwei Wertwechseln"),
        [view] { view->jumpTo(Extreme::ShortestHigh); });
    add(Menu::Measure, QStringLiteral("&Längster Puls hoch"), {Qt::Key_L},
        QStringLiteral("längsten Puls hoch zeigen; in der Zeile Wert: die längste Zeit "
                       "zwischen zwei Wertwechseln"),
        [view] { view->jumpTo(Extreme::LongestHigh); });
    add(Menu::Measure, QStringLiteral("K&ürzester Puls tief"), {Qt::SHIFT | Qt::Key_K},
        QStringLiteral("kürzesten Puls tief zeigen"),
        [view] { view->jumpTo(Extreme::ShortestLow); });
    add(Menu::Measure, QStringLiteral("L&ängster Puls tief"), {Qt::SHIFT | Qt::Key_L},
        QStringLiteral("längsten Puls tief zeigen"), [view] { view->jumpTo(Extreme::LongestLow); });
    add(Menu::Measure, QStringLiteral("Kennzahlen des &Bereichs"), {Qt::Key_Z},
        QStringLiteral("Kennzahlen der gewählten Zeile zwischen den Cursorn, sonst in der Ansicht, "
                       "zum Lesen und Kopieren"),
        commands.showFigures);

    add(Menu::Help, QStringLiteral("&Tasten"), {Qt::Key_F1, Qt::Key_Question},
        QStringLiteral("diese Hilfe"), commands.showKeys);
}

QAction *HistoryActions::add(Menu menu, const QString &text, const QList<QKeySequence> &keys,
                             const QString &help, const std::function<void()> &run)
{
    auto *action = new QAction(text, &window_);
    action->setShortcuts(keys);
    // Only while "Verlauf" has the focus: the main window and the dialogs keep their keys.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setStatusTip(help);
    QObject::connect(action, &QAction::triggered, &window_, run);
    window_.addAction(action);
    commands_.append({action, menu});
    return action;
}

QList<QAction *> HistoryActions::of(Menu menu) const
{
    QList<QAction *> actions;
    for (const Command &command : commands_) {
        if (command.menu == menu)
            actions << command.action;
    }
    return actions;
}

QString HistoryActions::menuTitle(Menu menu)
{
    switch (menu) {
    case Menu::File:
        return QStringLiteral("&Datei");
    case Menu::View:
        return QStringLiteral("&Ansicht");
    case Menu::Measure:
        return QStringLiteral("&Messen");
    case Menu::Help:
        return QStringLiteral("&Hilfe");
    case Menu::None:
        break;
    }
    return {};
}

QString HistoryActions::keysText(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &key : keys)
        texts << keyText(key);
    return texts.join(QStringLiteral(", "));
}

QString HistoryActions::plainText(const QAction &action)
{
    QString text = action.text();
    return text.remove(QLatin1Char('&'));
}

QString HistoryActions::keysHelp() const
{
    QString rows;
    const auto row = [&rows](const QString &keys, const QString &help) {
        rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>\n")
                    .arg(keys.toHtmlEscaped(), help.toHtmlEscaped());
    };
    row(QStringLiteral("Mausrad"), QStringLiteral("zoomen, um den Zeiger"));
    row(QStringLiteral("Ziehen"), QStringLiteral("verschieben"));
    row(QStringLiteral("Klick in die Spuren"), QStringLiteral("Cursor dorthin, die Zeile wählen"));
    row(QStringLiteral("Umschalt+Klick"), QStringLiteral("zweiter Cursor dorthin"));
    for (const Command &command : commands_) {
        const QString menu = menuTitle(command.menu).remove(QLatin1Char('&'));
        const QString keys = keysText(command.action->shortcuts());
        const QString where =
            menu.isEmpty() ? QString()
                           : QStringLiteral(" (%1 › %2)").arg(menu, plainText(*command.action));
        row(keys.isEmpty() ? QStringLiteral("–") : keys, command.action->statusTip() + where);
    }
    return QStringLiteral("<table cellspacing=\"4\">\n") + rows +
           QStringLiteral("</table>\n<p>Die Kennzahlen gelten zwischen den beiden Cursorn, "
                          "ohne zweiten Cursor für den sichtbaren Bereich.</p>");
}
