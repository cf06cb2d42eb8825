#pragma once

#include "platform/port/port_reader_thread.h"
#include "sources/input_source.h"
#include "sources/samples_bell.h"

#include <QList>

#include <chrono>
#include <memory>

// A source over a reader of the test's, saying what the test wants it to say.
class FakeInputSource : public InputSource
{
public:
    explicit FakeInputSource(PortReader &reader) : reader(&reader) {}
    // The sampled reader outlives the source.
    ~FakeInputSource() override
    {
        if (sampled && noted_)
            sampled->whenNoted({});
    }

    // What the ticks read once the source is started.
    PortReader *reader;

    QString noteText = QStringLiteral("Liest eine Attrappe.");
    int starts = 0;
    int startsOfPolling = 0;
    int stopsOfPolling = 0;
    // Set, polling also samples it as --sample does, and hears when it has noted changes.
    PortReaderThread *sampled = nullptr;
    std::chrono::milliseconds samplePeriod{10};
    // Each look takes the first of these while there are any, as if a source that samples had
    // noted them.
    QList<PortSamples> noted;

    PortReader &start() override
    {
        ++starts;
        return *reader;
    }
    std::string startLine() const override { return "portlampen: reading a fake\n"; }
    QString note() const override { return noteText; }
    // What a SIGHUP's opening again says it reads, and how often it came.
    std::string opensAgainAs;
    int opensAgain = 0;
    std::string openAgain() override
    {
        ++opensAgain;
        return opensAgainAs;
    }
    std::optional<PortSamples> takeSamples() override
    {
        if (!noted.isEmpty())
            return noted.takeFirst();
        if (!sampled)
            return std::nullopt;
        return sampled->takeSamples();
    }
    void pollingStarted() override
    {
        ++startsOfPolling;
        if (!sampled)
            return;
        if (!noted_) {
            noted_ = std::make_unique<SamplesBell>();
            connect(noted_.get(), &SamplesBell::rung, this, &InputSource::samplesNoted);
            sampled->whenNoted([bell = noted_.get()] { bell->ring(); });
        }
        sampled->startSampling(samplePeriod);
    }
    void pollingStopped() override
    {
        ++stopsOfPolling;
        if (sampled)
            sampled->stopSampling();
    }

    void changeNote(const QString &text)
    {
        noteText = text;
        emit noteChanged(text);
    }

private:
    std::unique_ptr<SamplesBell> noted_;
};
