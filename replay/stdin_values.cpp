#include "replay/stdin_values.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

StdinValues::StdinValues(int descriptor, std::ostream &diagnostics, QObject *parent)
    : QObject(parent), descriptor_(descriptor),
      notifier_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      badLines_(diagnostics)
{
    connect(notifier_, &QSocketNotifier::activated, this, &StdinValues::readAvailable);
}

void StdinValues::readAvailable()
{
    // One read per word of the notifier: it cannot wait, and the descriptor stays as it was
    // (making it non-blocking would change it for everyone sharing the terminal).
    char buffer[4096];
    const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    std::vector<ValueLines::Line> lines;
    if (count > 0) {
        lines_.read(std::string_view(buffer, std::size_t(count)), lines);
        hand(lines);
        return;
    }
    // The end, or a read error that is as final; the last value holds.
    notifier_->setEnabled(false);
    lines_.finish(lines);
    hand(lines);
    badLines_.finish();
    emit ended();
}

void StdinValues::hand(const std::vector<ValueLines::Line> &lines)
{
    for (const ValueLines::Line &line : lines) {
        if (line.value)
            emit valueArrived(*line.value);
        else
            badLines_.add(line.number);
    }
}
