#include "sources/port_source.h"

#include "platform/port/open_port.h"
#include "platform/port/port_choice.h"
#include "sources/port_stall_report.h"

#include <iostream>

std::unique_ptr<PortSource> PortSource::choose(const std::optional<QString> &port,
                                               SamplePeriod samplePeriod, std::ostream &errors)
{
    const std::vector<ParallelPort> ports = surveyParports(realParportSystem());
    std::optional<ParallelPort> chosen = defaultParport(ports);
    if (port) {
        chosen = findParport(ports, port->toStdString(), realParportSystem());
        if (!chosen) {
            errors << unknownPortLine(port->toStdString(), ports);
            return nullptr;
        }
    }
    return std::make_unique<PortSource>(std::move(chosen), samplePeriod);
}

PortSource::PortSource(std::optional<ParallelPort> chosen, SamplePeriod samplePeriod)
    : chosen_(std::move(chosen)), samplePeriod_(samplePeriod)
{}

PortSource::~PortSource() = default;

PortReader &PortSource::start()
{
    port_ = openPort(chosen_);
    diagnosis_ = diagnosePort(chosen_);
    stalls_ = std::make_unique<PortStallReport>(*port_, chosen_, std::cerr);
    connect(stalls_.get(), &PortStallReport::noteChanged, this, &InputSource::noteChanged);
    return *port_;
}

std::string PortSource::startLine() const
{
    return diagnosis_.line;
}

QString PortSource::note() const
{
    return QString::fromStdString(diagnosis_.toolTip);
}

std::optional<PortSamples> PortSource::takeSamples()
{
    if (!samplePeriod_)
        return std::nullopt;
    return port_->takeSamples();
}

void PortSource::pollingStarted()
{
    if (samplePeriod_)
        port_->startSampling(*samplePeriod_);
}

void PortSource::pollingStopped()
{
    if (samplePeriod_)
        port_->stopSampling();
}
