#include "diagram_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface *diagramAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("DiagramView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Chart);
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
