#include "no_window/no_window_run.h"

#include "sources/input_source.h"
#include "table/poll_tick.h"
#include "vocabulary/tick.h"

#include <iostream>

NoWindowRun::NoWindowRun(InputSource &source, Recorder &recorder)
    : source_(source), polling_(source, recorder, [this](const PortReading &reading) {
          return lampsLitFor(table_, reading);
      })
{
    ticks_.setInterval(Tick);
    QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
}

void NoWindowRun::start()
{
    if (const TableReading table = readTable(); !table.read)
        std::cerr << "portlampen: " << table.said << '\n' << std::flush;
    polling_.pollingStarted();
    ticks_.start();
}

void NoWindowRun::stop()
{
    if (!ticks_.isActive())
        return;
    ticks_.stop();
    tick();
    polling_.pollingStopped();
}

std::string NoWindowRun::openPortAgain()
{
    const std::string reads = source_.openAgain();
    return reads.empty() ? reads : "; " + reads;
}

void NoWindowRun::tick()
{
    const PollTick read = readPollTick(polling_.reader(), table_);
    polling_.tick(read.shown, read.lit);
}
