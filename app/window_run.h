#pragma once

#include "history/change_store.h"
#include "process/termination_signals.h"
#include "sources/sample_merge.h"
#include "vocabulary/port_samples.h"
#include "window/main_window.h"

#include <memory>

class HistoryWindow;
class InputLog;
class InputSource;
class PortReader;

// A run of the main window, wired in this one place: the values come from the source's reader,
// Form1 shows them, and every tick goes on to the log and to "Verlauf". The close box, the end
// of the session and the termination signals all close Form1, which saves the table.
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
        // Where the ticks are logged; none for no log.
        InputLog *log = nullptr;
        // Whether "Verlauf" opens beside Form1.
        bool history = false;
    };

    // Builds Form1, which shows the start-up notice and loads the table.
    WindowRun(InputSource &source, PortReader &reader, const Options &options);
    ~WindowRun();

    TForm1 &window() { return *window_; }
    // "Verlauf", or nullptr when it was not asked for, and what it draws.
    HistoryWindow *history() { return history_.get(); }
    const ChangeStore &record() const { return record_; }

    // Shows Form1, and "Verlauf" beside it once Form1 is on the screen; from now on a
    // termination signal closes Form1.
    void show();
    // The exit status once the event loop has ended: 1, after a line on standard error, when
    // the table that had to be written could not be, else 0.
    int exitStatus() const;

private:
    void tick(const PortReading &shown, LampSet lit);
    void recordSamples(const PortSamples &samples);
    // To the log and to "Verlauf", where they are asked for.
    void handOn(std::int64_t msecsSinceEpoch, const PortReading &reading, LampSet lit);

    InputSource &source_;
    InputLog *log_;
    SampleMerge sampleMerge_;
    TerminationSignals terminationSignals_;
    ChangeStore record_;
    // Made once a signal knows what to do during its start-up boxes.
    std::unique_ptr<TForm1> window_;
    std::unique_ptr<HistoryWindow> history_;
};
