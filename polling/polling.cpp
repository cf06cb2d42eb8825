#include "polling/polling.h"

#include "polling/recorder.h"
#include "sources/input_source.h"

#include <utility>

namespace {

PortReader &started(InputSource &source, std::ostream &diagnostics)
{
    PortReader &reader = source.start();
    diagnostics << source.startLine() << std::flush;
    return reader;
}

} // namespace

Polling::Polling(InputSource &source, Recorder &recorder, LampsFor lampsFor,
                 std::ostream &diagnostics)
    : source_(source), recorder_(recorder), lampsFor_(std::move(lampsFor)),
      reader_(started(source, diagnostics))
{
    // A line reaches the log as soon as its change was read, not at the next tick: a stop or a
    // crash meanwhile would lose it.
    connect(&source, &InputSource::samplesNoted, this, &Polling::takeNotedSamples);
}

void Polling::pollingStarted()
{
    // Sampling starts with polling; the record's last sample and line belong to the run before.
    source_.pollingStarted();
    sampleMerge_.restart();
    recorder_.pollingStarted();
    running_ = true;
}

void Polling::tick(const PortReading &shown, LampSet lit)
{
    // Taken all the same, so that they do not pile up.
    const auto samples = source_.takeSamples();
    if (!recorder_.takesReadings())
        return;
    if (samples)
        record(sampleMerge_.merge(*samples, lampsFor_));
    else
        recorder_.record({nowToTheMillisecond(), shown, lit});
}

void Polling::pollingStopped()
{
    if (!std::exchange(running_, false))
        return;
    // The source has stopped sampling when the last samples are taken.
    source_.pollingStopped();
    const auto samples = source_.takeSamples();
    if (samples && recorder_.takesReadings())
        record(sampleMerge_.merge(*samples, lampsFor_));
}

void Polling::takeNotedSamples()
{
    // Those of a run that has stopped went into the record at its stop.
    if (!running_)
        return;
    const auto samples = source_.takeSamples();
    if (samples && recorder_.takesReadings())
        record(sampleMerge_.merge(*samples, lampsFor_));
}

void Polling::record(const std::vector<RecordEntry> &entries)
{
    for (const RecordEntry &entry : entries)
        recorder_.record(entry);
}
