#pragma once

#include "platform/port/parallel_port.h"
#include "platform/port/port_diagnosis.h"
#include "sources/input_source.h"

#include <QString>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>

class PortReaderThread;
class PortStallReport;

// The port of this run as the source of the values: the one --port names, else the first
// there is; without one every read is no reading. With --sample it is also read between the
// window's reads while polling runs.
class PortSource : public InputSource
{
    Q_OBJECT

public:
    // How often --sample reads the port between the window's reads; none without it.
    using SamplePeriod = std::optional<std::chrono::milliseconds>;

    // Surveys the ports and picks one; when --port names none of them, says so in one line on
    // errors and returns nothing.
    static std::unique_ptr<PortSource> choose(const std::optional<QString> &port,
                                              SamplePeriod samplePeriod, std::ostream &errors);
    PortSource(std::optional<ParallelPort> chosen, SamplePeriod samplePeriod);
    ~PortSource() override;

    // Port access comes before the window and goes after it, without waiting for a read that
    // hangs: by then the window has saved the table and is gone. From here on, reads that
    // hang are reported.
    PortReader &start() override;
    std::string startLine() const override;
    QString note() const override;
    std::optional<PortSamples> takeSamples() override;

    void pollingStarted() override;
    void pollingStopped() override;

private:
    std::optional<ParallelPort> chosen_;
    SamplePeriod samplePeriod_;
    std::unique_ptr<PortReaderThread> port_;
    PortDiagnosis diagnosis_;
    // Goes before the port it looks at.
    std::unique_ptr<PortStallReport> stalls_;
};
