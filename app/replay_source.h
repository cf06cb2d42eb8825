#pragma once

#include "input_source.h"
#include "replay_port_readers.h"

#include <QString>

#include <iosfwd>
#include <memory>
#include <string>

class TForm1;

// What --replay puts in place of the port: a recorded log played back, or the values that
// arrive on standard input ("-").
class ReplaySource : public InputSource
{
public:
    // Reads the log, or gets ready to read standard input; when the log cannot be played,
    // says why in one line on diagnostics and returns nothing. A log plays by the clock now.
    static std::unique_ptr<ReplaySource>
    open(const QString &name, std::ostream &diagnostics,
         RecordedPortReader::Now now = RecordedPortReader::steadyNow);

    virtual PortReader &reader() = 0;
    // A replay reads no port: there is nothing to start.
    PortReader &start() override { return reader(); }
    // Where the values come from, in the form of the port diagnosis.
    std::string startLine() const override = 0;
    // The record plays while "lesen" is ticked, standard input is read from now on.
    void attach(TForm1 &window) override = 0;
};
