#pragma once

#include "replay/replay_port_readers.h"
#include "sources/input_source.h"

#include <QByteArray>

#include <iosfwd>
#include <memory>

// What --replay puts in place of the port: a recorded log played back, or the values that
// arrive on standard input ("-").
class ReplaySource : public InputSource
{
    Q_OBJECT

public:
    // Reads the log, or gets ready to read standard input; when the log cannot be played,
    // says why in one line on diagnostics and returns nothing. A log plays by the clock now.
    static std::unique_ptr<ReplaySource>
    open(const QByteArray &name, std::ostream &diagnostics,
         RecordedPortReader::Now now = std::chrono::steady_clock::now);
};
