#pragma once

#include "platform/port/port_reader_thread.h"
#include "sources/input_source.h"

#include <QList>

#include <chrono>

// A source over a reader of the test's, saying what the test wants it to say.
class FakeInputSource : public InputSource
{
public:
    explicit FakeInputSource(PortReader &reader) : reader(&reader) {}

    // What the ticks read once the source is started.
    PortReader *reader;

    QString noteText = QStringLiteral("Liest eine Attrappe.");
    int starts = 0;
    int startsOfPolling = 0;
    int stopsOfPolling = 0;
    // Set, polling also samples it as --sample does.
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
};
