#pragma once

#include "replay/bad_value_lines.h"
#include "replay/value_lines.h"

#include <QObject>

#include <cstdint>
#include <iosfwd>
#include <vector>

class QSocketNotifier;

// Reads values, one a line, from a descriptor such as standard input as they arrive, on the
// thread it lives on, without ever waiting there: each read follows the notifier's word that
// bytes (or the end) are there. A line that is no value is named on the diagnostics stream
// and ignored, only counted once there are many. The end of the input ends the reading, not the
// program.
class StdinValues : public QObject
{
    Q_OBJECT

public:
    StdinValues(int descriptor, std::ostream &diagnostics, QObject *parent = nullptr);

signals:
    void valueArrived(std::uint8_t value);
    void ended();

private:
    void readAvailable();
    void hand(const std::vector<ValueLines::Line> &lines);

    int descriptor_;
    QSocketNotifier *notifier_;
    ValueLines lines_;
    BadValueLines badLines_;
};
