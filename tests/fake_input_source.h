#pragma once

#include "input_source.h"

// A source over a reader of the test's, saying what the test wants it to say.
class FakeInputSource : public InputSource
{
public:
    explicit FakeInputSource(PortReader &reader) : reader_(reader) {}

    QString noteText = QStringLiteral("Liest eine Attrappe.");
    int startsOfPolling = 0;
    int stopsOfPolling = 0;

    PortReader &start() override { return reader_; }
    std::string startLine() const override { return "portlampen: reading a fake\n"; }
    QString note() const override { return noteText; }
    void pollingStarted() override { ++startsOfPolling; }
    void pollingStopped() override { ++stopsOfPolling; }

    void changeNote(const QString &text)
    {
        noteText = text;
        emit noteChanged(text);
    }

private:
    PortReader &reader_;
};
