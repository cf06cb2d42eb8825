#pragma once

#include "polling/sample_merge.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"

#include <QObject>

#include <iostream>
#include <vector>

class InputSource;
class PortReader;
class Recorder;

// The polling of a run, written once for the window's run and the run without a window, which
// each add only their own: the tick's timer and the table it lights the lamps by. Made, it has
// started the source and said where the values come from. While polling runs, each tick puts
// the tick's reading into the record; from a source that samples (--sample), the samples
// instead, each at the time it was read (polling/sample_merge.h), as soon as the source says
// it has noted them, at each tick, and the last ones when polling stops. The walk of one value
// is in README.md ("How the code is laid out").
class Polling : public QObject
{
    Q_OBJECT

public:
    using LampsFor = SampleMerge::LampsFor;

    // lampsFor gives the lamps the run's table lights for a sample; it is asked only while
    // polling runs. The record's log is open by now, and the source outlives this.
    Polling(InputSource &source, Recorder &recorder, LampsFor lampsFor,
            std::ostream &diagnostics = std::cerr);

    // What the ticks read; it lives as long as the source.
    PortReader &reader() { return reader_; }

    void pollingStarted();
    // A tick: the value it read, and the lamps it lit.
    void tick(const PortReading &shown, LampSet lit);
    // Also as a run ends, so that what was read since the last tick is in the record; nothing
    // where polling has stopped already.
    void pollingStopped();

private:
    void takeNotedSamples();
    void record(const std::vector<RecordEntry> &entries);

    InputSource &source_;
    Recorder &recorder_;
    LampsFor lampsFor_;
    PortReader &reader_;
    SampleMerge sampleMerge_;
    bool running_ = false;
};
