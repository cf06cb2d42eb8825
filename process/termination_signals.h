#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a signal on the thread that made this, so that the wiring
// decides what one does; while this lives they no longer end the program by themselves.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    TerminationSignals();
    ~TerminationSignals() override;

signals:
    // SIGTERM, SIGHUP or SIGINT.
    void received(int signal);

private:
    static void onSignal(int signal);

    QSocketNotifier *notifier_ = nullptr;
};
