#pragma once

#include <QApplication>
#include <QString>

#include <functional>

// Hands an exception that escapes an event handler to showError and carries on, instead of
// letting it end the program.
class PortlampenApplication : public QApplication
{
    Q_OBJECT

public:
    using ShowError = std::function<void(const QString &what)>;

    PortlampenApplication(int &argc, char **argv, ShowError showError);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    ShowError showError_;
};
