#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

// Turns SIGTERM, SIGHUP and SIGINT into a normal close of the window, so that closing does
// its work (writing the table) before the program ends.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QWidget *window);
    ~TerminationSignals() override;

private:
    static void onSignal(int signal);

    QWidget *window_;
    QSocketNotifier *notifier_;
};
