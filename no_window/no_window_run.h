#pragma once

#include "no_window/table_without_window.h"
#include "polling/polling.h"
#include "table/lamp_table.h"

#include <QTimer>

class InputSource;
class Recorder;

// A run without a window (--no-window) over the polling both runs share (polling/polling.h),
// with what is its own: every tick reads the source's reader as Form1's tick does
// (table/poll_tick.h), with the lamps of werte.dat, which is read at the start and on request
// and never written. Polling starts at once and goes on while the event loop runs.
class NoWindowRun
{
public:
    // Starts the source, whose log in recorder is open by now.
    NoWindowRun(InputSource &source, Recorder &recorder);

    // Reads werte.dat, saying on standard error when it cannot, and starts polling.
    void start();
    // The run ends: one last tick reads the port, and polling stops, so that every reading
    // since the last tick is in the record before the program ends.
    void stop();
    // Reads werte.dat again, as after an edit; returns what came of it.
    TableReading readTable() { return readTableWithoutWindow(table_); }
    // What a SIGHUP reads again besides the log, for its line: the table, and the port.
    std::string readAgain() { return readTable().said + openPortAgain(); }

private:
    void tick();
    // The port opened anew, as after ppdev was loaded or a card plugged in; for the SIGHUP line.
    std::string openPortAgain();

    InputSource &source_;
    LampTable table_;
    Polling polling_;
    QTimer ticks_;
};
