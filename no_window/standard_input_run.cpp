#include "no_window/standard_input_run.h"

#include "polling/recorder.h"
#include "replay/replay_text.h"
#include "replay/stdin_values.h"
#include "table/poll_tick.h"

#include <csignal>
#include <ostream>

StandardInputRun::StandardInputRun(Recorder &recorder, std::ostream &diagnostics, int descriptor)
    : recorder_(recorder), diagnostics_(diagnostics), descriptor_(descriptor)
{}

void StandardInputRun::start()
{
    diagnostics_ << StandardInputStartLine;
    if (const TableReading table = readTableWithoutWindow(table_); !table.read)
        diagnostics_ << "portlampen: " << table.said << '\n';
    diagnostics_ << std::flush;
    // Started in the background of a terminal, a read would stop the whole program (SIGTTIN);
    // ignored, it fails instead, which ends the values there.
    std::signal(SIGTTIN, SIG_IGN);
    values_ = new StdinValues(descriptor_, diagnostics_, this);
    recorder_.pollingStarted();
    connect(values_, &StdinValues::valueArrived, this, [this](std::uint8_t value) {
        const PortReading reading(value);
        recorder_.record({nowToTheMillisecond(), reading, lampsLitFor(table_, reading)});
    });
    connect(values_, &StdinValues::ended, this, &StandardInputRun::inputEnded);
}

void StandardInputRun::stop()
{
    delete values_;
    values_ = nullptr;
}
