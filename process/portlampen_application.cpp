#include "process/portlampen_application.h"

#include "window/show_message.h"

#include <exception>

bool PortlampenApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        // Painting runs no handler of ours and comes back with every repaint, the box's own
        // included: a box for it would return each time it is closed.
        if (event->type() == QEvent::Paint)
            return false;
        showErrorBox(QString::fromLocal8Bit(error.what()));
        return false;
    }
}
