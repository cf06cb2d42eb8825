#pragma once

#include "platform/port/port_reader_thread.h"
#include "polling/sample_merge.h"
#include "process/termination_signals.h"
#include "window/main_window.h"

#include <memory>

class ChangeStore;
class HistoryWindow;
class InputSource;
class PortReader;
class Recorder;

// A run of the main window, wired in this one place: the values come from the source's reader,
// Form1 shows them, and every tick goes on to the record (polling/recorder.h) and from there to
// "Verlauf". The close box, the end of the session and the termination signals all close Form1,
// which saves the table.
//
// The walk of one port value from the read to the record is in README.md ("How the code is
// laid out").
//
// A source that samples (--sample) reads the port between the ticks as well: then every reading
// of the port, the ticks' own included, comes with the time it was read, and the record is made
// of those alone, each with the lamps the table lights for it.
class WindowRun
{
public:
    struct Options
    {
        // "Verlauf"'s record: "Verlauf" opens beside Form1 and draws it; none for no "Verlauf".
        ChangeStore *history = nullptr;
    };

    // Builds Form1, which shows the start-up notice and loads the table. Every reading of the
    // ticks goes into recorder.
    WindowRun(InputSource &source, PortReader &reader, Recorder &recorder, const Options &options);
    ~WindowRun();

    // Shows Form1, and "Verlauf" beside it once Form1 is on the screen; from now on a
    // termination signal closes Form1.
    void show();
    // The exit status once the event loop has ended: 1, after a line on standard error, when
    // the table that had to be written could not be, else 0.
    int exitStatus() const;

private:
    void tick(const PortReading &shown, LampSet lit);
    void recordSamples(const PortReaderThread::Samples &samples);

    InputSource &source_;
    Recorder &recorder_;
    SampleMerge sampleMerge_;
    TerminationSignals terminationSignals_;
    // Made once a signal knows what to do during its start-up boxes.
    std::unique_ptr<TForm1> window_;
    std::unique_ptr<HistoryWindow> history_;
};
