#pragma once

#include "polling/polling.h"
#include "process/termination_signals.h"
#include "window/main_window.h"

#include <cstddef>
#include <memory>

class ChangeStore;
class HistoryWindow;
class InputSource;
class Recorder;

// A run of the main window over the polling both runs share (polling/polling.h), wired in
// this one place: Form1 reads the source's reader and says when polling starts, ticks and
// stops, and every reading the polling records goes on to "Verlauf" where it is asked for. The
// close box, the end of the session and the termination signals all close Form1, which saves
// the table.
class WindowRun
{
public:
    // How many changes "Verlauf" keeps of a run: a day at ten a second, with room to spare.
    static constexpr std::size_t LiveChanges = 1'000'000;

    struct Options
    {
        // "Verlauf"'s record: "Verlauf" opens beside Form1 and draws it; none for no "Verlauf".
        ChangeStore *history = nullptr;
        // --ack-interrupt: the record keeps the wake-ups by the port's interrupt.
        bool ackInterrupts = false;
    };

    // Starts the source, whose log in recorder is open by now, and builds Form1 over it, which
    // shows the start-up notice and loads the table.
    WindowRun(InputSource &source, Recorder &recorder, const Options &options);
    ~WindowRun();

    // Shows Form1, and "Verlauf" beside it once Form1 is on the screen; from now on a
    // termination signal closes Form1, and the display going away saves the table.
    void show();
    // The exit status once the event loop has ended: 1, after a line on standard error, when
    // the table that had to be written could not be, else 0.
    int exitStatus() const;

private:
    // Before the signals are caught: the source starts as it is made.
    Polling polling_;
    TerminationSignals terminationSignals_;
    // Made once a signal knows what to do during its start-up boxes.
    std::unique_ptr<TForm1> window_;
    std::unique_ptr<HistoryWindow> history_;
};
