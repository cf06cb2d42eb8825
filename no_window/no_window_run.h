#pragma once

#include "no_window/table_without_window.h"
#include "polling/sample_merge.h"
#include "table/lamp_table.h"

#include <QTimer>

class InputSource;
class PortReader;
class Recorder;

// A run without a window (--no-window), wired in this one place beside WindowRun over the same
// pieces: every tick reads the source's reader as Form1's tick does (table/poll_tick.h), with
// the lamps of werte.dat, which is read at the start and on request and never written, and goes
// on to the record (polling/recorder.h) as Form1's tick does. Polling starts at once and goes
// on while the event loop runs.
class NoWindowRun
{
public:
    NoWindowRun(InputSource &source, PortReader &reader, Recorder &recorder);

    // Reads werte.dat, saying on standard error when it cannot, and starts polling.
    void start();
    // Reads werte.dat again, as after an edit; returns what came of it.
    TableReading readTable() { return readTableWithoutWindow(table_); }

private:
    void tick();

    InputSource &source_;
    PortReader &reader_;
    Recorder &recorder_;
    LampTable table_;
    SampleMerge sampleMerge_;
    QTimer ticks_;
};
