#include "termination_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdlib>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the GUI thread reads the other end.
int signalSockets[2] = {-1, -1};
constexpr int HandledSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

TerminationSignals::TerminationSignals()
{
    // Without the pair the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    notifier_ = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char signal;
        if (::read(signalSockets[1], &signal, sizeof signal) > 0)
            close();
    });

    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (const int signal : HandledSignals)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void TerminationSignals::closeOnSignal(QWidget *window)
{
    window_ = window;
}

void TerminationSignals::close()
{
    // While the window is being built nothing has been typed yet: there is nothing to write.
    if (!window_)
        std::_Exit(0);
    window_->close();
    // A close already under way returns at once and waits in its message box: closing that
    // box lets it finish.
    if (window_ && window_->isVisible()) {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    }
}

void TerminationSignals::onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, sizeof byte);
}
