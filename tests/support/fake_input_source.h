#pragma once

#include "platform/port/port_reader_thread.h"
#include "sources/input_source.h"

#include <chrono>

// A source over a reader of the test's, saying what the test wants it to say.
class FakeInputSource : public InputSource
{
public:
    explicit FakeInputSource(PortReader &reader) : reader_(reader) {}

    QString noteText = QStringLiteral("Liest eine Attrappe.");
    int startsOfPolling = 0;
    int stopsOfPolling = 0;
    // Set, polling also samples it as --sample does.
    PortReaderThread *sampled = nullptr;
    std::chrono::milliseconds samplePeriod{10};

    PortReader &start() override { return reader_; }
    std::string startLine() const override { return "portlampen: reading a fake\n"; }
    QString note() const override { return noteText; }
    std::optional<PortSamples> takeSamples() override
    {
        if (!sampled)
            return std::nullopt;
        return sampled->takeSamples();
    }
    void pollingStarted() override
    {
        ++startsOfPolling;
        if (sampled)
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
    PortReader &reader_;
};
