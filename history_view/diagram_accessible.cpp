#include "history_view/diagram_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface *diagramAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("DiagramView"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Chart);
    // A plain widget would be found as a nameless filler; "Verlauf" is a window.
    if (className == QLatin1String("HistoryWindow"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void installDiagramAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(diagramAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
