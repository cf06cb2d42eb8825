#include "no_window/no_window_run.h"

#include "log/input_log.h"
#include "sources/input_source.h"
#include "table/poll_tick.h"
#include "vocabulary/tick.h"

#include <QDateTime>

#include <iostream>

NoWindowRun::NoWindowRun(InputSource &source, PortReader &reader, InputLog &log)
    : source_(source), reader_(reader), log_(log)
{
    ticks_.setInterval(Tick);
    QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
}

void NoWindowRun::start()
{
    if (const TableReading table = readTable(); !table.read)
        std::cerr << "portlampen: " << table.said << '\n' << std::flush;
    source_.pollingStarted();
    sampleMerge_.restart();
    log_.pollingStarted();
    ticks_.start();
}

void NoWindowRun::tick()
{
    const PollTick read = readPollTick(reader_, table_);
    const std::optional<PortSamples> samples = source_.takeSamples();
    if (!samples) {
        log_.record(QDateTime::currentMSecsSinceEpoch(), read.shown, read.lit);
        return;
    }
    const auto lampsFor = [this](const PortReading &reading) {
        return lampsLitFor(table_, reading);
    };
    for (const SampleMerge::Entry &entry : sampleMerge_.merge(*samples, lampsFor))
        log_.record(entry.msecsSinceEpoch, entry.reading, entry.lit);
}
