#include "portlampen_application.h"

#include "show_message.h"

#include <exception>

bool PortlampenApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
        return false;
    }
}
