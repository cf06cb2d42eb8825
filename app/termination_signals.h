#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

// Turns SIGTERM, SIGHUP and SIGINT into a normal close of the main window, so that closing
// does its work (writing the table) before the program ends. A signal that comes while the
// window is still being built waits until the window is given.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    TerminationSignals();
    ~TerminationSignals() override;

    void closeOnSignal(QWidget *window);

private:
    static void onSignal(int signal);
    void close();

    QSocketNotifier *notifier_ = nullptr;
    QPointer<QWidget> window_;
    bool pending_ = false;
};
