#include "port_source.h"

#include "main_window.h"
#include "open_port.h"
#include "port_choice.h"
#include "port_stall_report.h"
#include "port_tooltip.h"

#include <iostream>

std::unique_ptr<PortSource> PortSource::choose(const std::optional<QString> &port,
                                               std::ostream &errors)
{
    const std::vector<ParportStatus> ports = surveyParports(realParportSystem());
    std::optional<ParportStatus> chosen = defaultParport(ports);
    if (port) {
        chosen = findParport(ports, port->toStdString(), realParportSystem());
        if (!chosen) {
            errors << unknownPortLine(port->toStdString(), ports);
            return nullptr;
        }
    }
    return std::make_unique<PortSource>(std::move(chosen));
}

PortSource::PortSource(std::optional<ParportStatus> chosen) : chosen_(std::move(chosen)) {}

PortSource::~PortSource() = default;

PortReader &PortSource::start()
{
    port_ = openPort(chosen_);
    diagnosis_ = diagnosePort(chosen_);
    return *port_;
}

std::string PortSource::startLine() const
{
    return diagnosis_.line;
}

void PortSource::attach(TForm1 &window)
{
    explainPortAccess(window, diagnosis_);
    // Goes with the window, before the port.
    (new PortStallReport(*port_, chosen_, window, std::cerr))->setParent(&window);
}
