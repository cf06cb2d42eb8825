#pragma once

#include "platform/port/port_reader.h"
#include "vocabulary/port_samples.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

// Where the values of this run come from, a port or a replay. The window sees only the reader
// and the note; the wiring hands the source the start and the stop of polling.
class InputSource : public QObject
{
    Q_OBJECT

public:
    // Starts reading, after the log is open and before the window is built: a port gets its
    // thread here. Returns what the window polls; it lives as long as the source.
    virtual PortReader &start() = 0;
    // Where the values come from, one line for standard error.
    virtual std::string startLine() const = 0;
    // The same in German for the tooltips of the value and of "lesen", one sentence a line.
    virtual QString note() const = 0;
    // The readings taken between the window's reads (--sample) since the last call: every
    // change with the time it was read. Nothing from a source that does not sample.
    virtual std::optional<PortSamples> takeSamples() { return std::nullopt; }
    // At a SIGHUP without a window: a port is looked for and opened again, as after ppdev was
    // loaded or a card plugged in. Returns what it reads now for the SIGHUP's line ("reading
    // parport0 at 0x378 through /dev/parport0 (ppdev)"); nothing from a replay.
    virtual std::string openAgain() { return {}; }

public slots:
    // A recorded log plays, and a port is sampled, only while polling runs.
    virtual void pollingStarted() {}
    virtual void pollingStopped() {}

signals:
    // What the tooltips say has changed, as when a read hangs and when reads come back.
    void noteChanged(const QString &note);
    // A source that samples has noted changes since the last look: takeSamples() has them now,
    // ahead of the next tick.
    void samplesNoted();
};
