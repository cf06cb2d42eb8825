#pragma once

#include <QApplication>

// Shows an exception that escapes an event handler in an error box and carries on, instead
// of letting it end the program.
class PortlampenApplication : public QApplication
{
    Q_OBJECT

public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};
