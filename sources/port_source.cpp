#include "sources/port_source.h"

#include "platform/port/ack_interrupt_diagnosis.h"
#include "platform/port/port_choice.h"
#include "sources/port_stall_report.h"
#include "sources/samples_bell.h"

#include <ostream>
#include <utility>

namespace {

const std::string OwnPrefix = "portlampen: ";

// Reads now, or will as soon as another driver lets go of the port.
bool readsWhenFree(const std::optional<ParallelPort> &port)
{
    return port && (port->readable() || port->access == ParallelPort::Access::Held);
}

// A diagnosis's line without its "portlampen: " and its line end, to go into another line.
std::string within(const PortDiagnosis &diagnosis)
{
    std::string text = diagnosis.line;
    if (text.starts_with(OwnPrefix))
        text.erase(0, OwnPrefix.size());
    if (text.ends_with('\n'))
        text.pop_back();
    return text;
}

} // namespace

std::unique_ptr<PortSource> PortSource::choose(const std::optional<QString> &port,
                                               SamplePeriod samplePeriod, bool ackInterrupt,
                                               std::ostream &errors, PortPlatform platform)
{
    const std::vector<ParallelPort> ports = surveyParports(platform.parports);
    std::optional<ParallelPort> chosen = defaultParport(ports);
    std::optional<std::string> wanted;
    if (port) {
        wanted = port->toStdString();
        chosen = findParport(ports, *wanted, platform.parports);
        if (!chosen) {
            errors << unknownPortLine(*wanted, ports);
            return nullptr;
        }
    }
    return std::make_unique<PortSource>(std::move(chosen), samplePeriod, std::move(wanted),
                                        std::move(platform), errors, ackInterrupt);
}

PortSource::PortSource(std::optional<ParallelPort> chosen, SamplePeriod samplePeriod,
                       std::optional<std::string> wanted, PortPlatform platform,
                       std::ostream &diagnostics, bool ackInterrupt)
    : chosen_(std::move(chosen)), samplePeriod_(samplePeriod), ackInterrupt_(ackInterrupt),
      wanted_(std::move(wanted)), platform_(std::move(platform)), diagnostics_(diagnostics)
{
    lookAgain_.setInterval(platform_.lookAgainEvery);
    connect(&lookAgain_, &QTimer::timeout, this, &PortSource::lookAgain);
}

PortSource::~PortSource() = default;

PortReader &PortSource::start()
{
    if (notes()) {
        samplesNoted_ = std::make_unique<SamplesBell>();
        connect(samplesNoted_.get(), &SamplesBell::rung, this, &InputSource::samplesNoted);
    }
    open(chosen_);
    lookAgainWhileUnreadable();
    return current_;
}

PortReading PortSource::CurrentPort::read(int port)
{
    return this->port->read(port);
}

void PortSource::open(std::optional<ParallelPort> chosen)
{
    // The report looks at the port it was made for.
    stalls_.reset();
    if (port_ && sampling_) {
        // Nothing read before is lost to the record.
        port_->stopNoting();
        const PortSamples left = port_->takeSamples();
        earlierChanges_.insert(earlierChanges_.end(), left.changes.begin(), left.changes.end());
    }
    // Its own copy's turn on the device is given back before the new reader takes one.
    port_.reset();
    chosen_ = std::move(chosen);
    port_ = platform_.open(chosen_);
    current_.port = port_.get();
    if (samplesNoted_)
        port_->whenNoted([bell = samplesNoted_.get()] { bell->ring(); });
    if (sampling_)
        port_->startNoting(noting());
    // Those of the port before go into the record now, not at the next tick.
    if (!earlierChanges_.empty())
        samplesNoted_->ring();
    diagnosis_ = diagnosePort(chosen_);
    if (ackInterrupt_)
        ackDiagnosis_ = diagnoseAckInterrupt(chosen_);
    stalls_ = std::make_unique<PortStallReport>(*port_, chosen_, diagnostics_, platform_.parports);
    connect(stalls_.get(), &PortStallReport::noteChanged, this, &InputSource::noteChanged);
}

std::optional<ParallelPort> PortSource::surveyed() const
{
    const std::vector<ParallelPort> ports = surveyParports(platform_.parports);
    return wanted_ ? findParport(ports, *wanted_, platform_.parports) : defaultParport(ports);
}

void PortSource::lookAgainWhileUnreadable()
{
    if (readsWhenFree(chosen_))
        lookAgain_.stop();
    else if (!lookAgain_.isActive())
        lookAgain_.start();
}

void PortSource::lookAgain()
{
    std::optional<ParallelPort> now = surveyed();
    // What it would say is what has changed.
    if (diagnosePort(now).line == diagnosis_.line)
        return;
    open(std::move(now));
    diagnostics_ << (readsWhenFree(chosen_)
                         ? OwnPrefix + "the port can be read now: " + within(diagnosis_) + '\n'
                         : diagnosis_.line)
                 << ackDiagnosis_.line << std::flush;
    emit noteChanged(note());
    lookAgainWhileUnreadable();
}

std::string PortSource::openAgain()
{
    open(surveyed());
    emit noteChanged(note());
    lookAgainWhileUnreadable();
    return within(diagnosis_);
}

std::string PortSource::startLine() const
{
    return diagnosis_.line + ackDiagnosis_.line;
}

QString PortSource::note() const
{
    if (ackDiagnosis_.toolTip.empty())
        return QString::fromStdString(diagnosis_.toolTip);
    return QString::fromStdString(diagnosis_.toolTip + '\n' + ackDiagnosis_.toolTip);
}

PortReaderThread::Noting PortSource::noting() const
{
    return {.samplePeriod = samplePeriod_ ? std::optional<std::chrono::microseconds>(*samplePeriod_)
                                          : std::nullopt,
            .ackInterrupts = ackInterrupt_};
}

std::optional<PortSamples> PortSource::takeSamples()
{
    if (!notes())
        return std::nullopt;
    PortSamples samples = port_->takeSamples();
    samples.changes.insert(samples.changes.begin(), earlierChanges_.begin(), earlierChanges_.end());
    earlierChanges_.clear();
    return samples;
}

void PortSource::pollingStarted()
{
    if (!notes())
        return;
    sampling_ = true;
    port_->startNoting(noting());
}

void PortSource::pollingStopped()
{
    if (!notes())
        return;
    sampling_ = false;
    port_->stopNoting();
}
