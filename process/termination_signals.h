#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a normal close of the main window, so that closing
// does its work (writing the table) before the program ends. A signal that comes before the
// window is given ends the program at once, with exit code 0; one that comes while a close
// shows that the table could not be written ends it with a line on standard error and exit
// code 1.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    TerminationSignals();
    ~TerminationSignals() override;

    // From now on a signal closes window. While writeFailureShown says that a close shows that
    // the table could not be written, a signal ends the program at once instead.
    void closeOnSignal(QWidget *window, std::function<bool()> writeFailureShown);

private:
    static void onSignal(int signal);
    void close();

    QSocketNotifier *notifier_ = nullptr;
    QPointer<QWidget> window_;
    std::function<bool()> writeFailureShown_;
};
