#include "display/portlampen_application.h"

#include <exception>

PortlampenApplication::PortlampenApplication(int &argc, char **argv, ShowError showError)
    : QApplication(argc, argv), showError_(std::move(showError))
{}

bool PortlampenApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        // Painting runs no handler of ours and comes back with every repaint, the box's own
        // included: a box for it would return each time it is closed.
        if (event->type() == QEvent::Paint)
            return false;
        showError_(QString::fromLocal8Bit(error.what()));
        return false;
    }
}
