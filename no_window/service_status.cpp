#include "no_window/service_status.h"

#include "log/log_line_fields.h"

ServiceStatus::ServiceStatus(Send send, std::unique_ptr<Deadline> deadline)
    : send_(std::move(send)), deadline_(std::move(deadline))
{}

void ServiceStatus::lineLogged(std::string_view line)
{
    // A record played through at once makes many lines: only the last of them is worth a text.
    if (pausing_) {
        waiting_ = std::string(line);
        return;
    }
    send_(serviceStatusText(line));
    pausing_ = true;
    deadline_->set(Pause, [this] { pauseOver(); });
}

void ServiceStatus::pauseOver()
{
    pausing_ = false;
    if (!waiting_)
        return;
    const std::string status = serviceStatusText(*waiting_);
    waiting_.reset();
    send_(status);
    pausing_ = true;
    deadline_->set(Pause, [this] { pauseOver(); });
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
