#pragma once

#include "replay_port_readers.h"

#include <QString>

#include <iosfwd>
#include <memory>
#include <string>

class TForm1;

// What --replay puts in place of the port: a recorded log played back, or the values that
// arrive on standard input ("-").
class ReplaySource
{
public:
    // Reads the log, or gets ready to read standard input; when the log cannot be played,
    // says why in one line on diagnostics and returns nothing. A log plays by the clock now.
    static std::unique_ptr<ReplaySource>
    open(const QString &name, std::ostream &diagnostics,
         RecordedPortReader::Now now = RecordedPortReader::steadyNow);
    virtual ~ReplaySource() = default;

    virtual PortReader &reader() = 0;
    // Where the values come from, in the form of the port diagnosis.
    virtual std::string startLine() const = 0;
    // Says so in the tooltips of Label1 and "lesen" and starts following the window: the
    // record plays while "lesen" is ticked, standard input is read from now on.
    virtual void attach(TForm1 &window) = 0;
};
