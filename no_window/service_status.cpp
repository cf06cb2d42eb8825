#include "no_window/service_status.h"

#include "log/log_line_fields.h"

#include <utility>

ServiceStatus::ServiceStatus(Send send, std::unique_ptr<Deadline> deadline)
    : send_(std::move(send)), deadline_(std::move(deadline))
{}

void ServiceStatus::lineLogged(std::string_view line)
{
    line_ = line;
    changed();
}

void ServiceStatus::brokerChanged(const std::string &status)
{
    broker_ = status;
    changed();
}

void ServiceStatus::changed()
{
    // A record played through at once makes many lines: only the last of them is worth a text.
    if (pausing_) {
        waiting_ = true;
        return;
    }
    send_(text());
    pausing_ = true;
    deadline_->set(Pause, [this] { pauseOver(); });
}

void ServiceStatus::pauseOver()
{
    pausing_ = false;
    if (std::exchange(waiting_, false))
        changed();
}

std::string ServiceStatus::text() const
{
    if (!line_)
        return broker_;
    const std::string status = serviceStatusText(*line_);
    return broker_.empty() ? status : status + "; " + broker_;
}

std::string serviceStatusText(std::string_view line)
{
    const LogLineFields fields = logLineFields(line);
    std::string status = fields.value.empty() ? std::string("keine Antwort vom Port")
                                              : "Wert " + std::string(fields.value);
    status += fields.lamps.empty() ? std::string(", Lampen aus")
                                   : ", Lampen " + std::string(fields.lamps);
    // hh:mm:ss of "2026-12-14T10:04:12.123+01:00".
    return status + ", seit " + std::string(fields.time.substr(11, 8));
}
