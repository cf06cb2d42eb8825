#pragma once

#include "platform/port/open_port.h"
#include "platform/port/parallel_port.h"
#include "platform/port/parport_system.h"
#include "platform/port/port_diagnosis.h"
#include "platform/port/port_reader_thread.h"
#include "sources/input_source.h"

#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

class PortStallReport;
class SamplesBell;

// What a PortSource looks at and how it opens a port: the machine's own, or a test's.
struct PortPlatform
{
    ParportSystem parports = realParportSystem();
    std::function<std::unique_ptr<PortReaderThread>(std::optional<ParallelPort>)> open = openPort;
    // While no port can be read, it is looked for again this often.
    std::chrono::milliseconds lookAgainEvery = std::chrono::seconds(5);
};

// The port of this run as the source of the values: the one --port names, else the first
// there is; without one every read is no reading. With --sample it is also read between the
// window's reads while polling runs; with --ack-interrupt it is held while polling runs, and
// each wake-up by its interrupt is noted as the samples are. A port that cannot be read (none
// yet, ppdev not loaded, no access) is looked for again every few seconds and opened anew once
// that changes, with one line that says so: ppdev loaded later, or a card plugged in, is read
// without a restart. It says when it has noted changes.
class PortSource : public InputSource
{
    Q_OBJECT

public:
    // How often --sample reads the port between the window's reads; none without it.
    using SamplePeriod = std::optional<std::chrono::milliseconds>;

    // Surveys the ports and picks one; when --port names none of them, says so in one line on
    // errors and returns nothing.
    static std::unique_ptr<PortSource> choose(const std::optional<QString> &port,
                                              SamplePeriod samplePeriod, bool ackInterrupt,
                                              std::ostream &errors, PortPlatform platform = {});
    // wanted is what --port named, looked for again as at the start; the default port without.
    PortSource(std::optional<ParallelPort> chosen, SamplePeriod samplePeriod,
               std::optional<std::string> wanted = std::nullopt, PortPlatform platform = {},
               std::ostream &diagnostics = std::cerr, bool ackInterrupt = false);
    ~PortSource() override;

    // Port access comes before the window and goes after it, without waiting for a read that
    // hangs: by then the window has saved the table and is gone. From here on, reads that
    // hang are reported.
    PortReader &start() override;
    std::string startLine() const override;
    QString note() const override;
    std::optional<PortSamples> takeSamples() override;
    std::string openAgain() override;

    void pollingStarted() override;
    void pollingStopped() override;

private:
    // What the ticks read: the port opened last.
    class CurrentPort : public PortReader
    {
    public:
        PortReaderThread *port = nullptr;
        PortReading read(int port) override;
    };

    // Whether the thread notes what it reads, and what.
    bool notes() const { return samplePeriod_ || ackInterrupt_; }
    PortReaderThread::Noting noting() const;
    std::optional<ParallelPort> surveyed() const;
    void open(std::optional<ParallelPort> chosen);
    void lookAgain();
    void lookAgainWhileUnreadable();

    std::optional<ParallelPort> chosen_;
    SamplePeriod samplePeriod_;
    bool ackInterrupt_;
    std::optional<std::string> wanted_;
    PortPlatform platform_;
    std::ostream &diagnostics_;
    bool sampling_ = false;
    // Goes after the port, which rings it.
    std::unique_ptr<SamplesBell> samplesNoted_;
    std::unique_ptr<PortReaderThread> port_;
    CurrentPort current_;
    // The changes a port noted before it was opened anew, for the next look.
    std::vector<PortSample> earlierChanges_;
    PortDiagnosis diagnosis_;
    PortDiagnosis ackDiagnosis_; // empty without --ack-interrupt
    // Goes before the port it looks at.
    std::unique_ptr<PortStallReport> stalls_;
    QTimer lookAgain_;
};
