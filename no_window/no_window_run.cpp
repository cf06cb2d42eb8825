#include "no_window/no_window_run.h"

#include "polling/recorder.h"
#include "sources/input_source.h"
#include "table/poll_tick.h"
#include "vocabulary/tick.h"

#include <QDateTime>

#include <iostream>

NoWindowRun::NoWindowRun(InputSource &source, PortReader &reader, Recorder &recorder)
    : source_(source), reader_(reader), recorder_(recorder)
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
    recorder_.pollingStarted();
    ticks_.start();
}

void NoWindowRun::tick()
{
    const PollTick read = readPollTick(reader_, table_);
    const std::optional<PortReaderThread::Samples> samples = source_.takeSamples();
    if (!samples) {
        recorder_.record({QDateTime::currentMSecsSinceEpoch(), read.shown, read.lit});
        return;
    }
    const auto lampsFor = [this](const PortReading &reading) {
        return lampsLitFor(table_, reading);
    };
    for (const RecordEntry &entry : sampleMerge_.merge(*samples, lampsFor))
        recorder_.record(entry);
}
