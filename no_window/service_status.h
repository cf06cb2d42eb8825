#pragma once

#include "on_change/deadline.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The line "systemctl status" shows for the service: what the last log line says, as
// "Wert 120, Lampen 13, seit 10:04:12". Sent at most once a second, however fast lines come;
// the latest is sent when the second is over.
class ServiceStatus
{
public:
    static constexpr std::chrono::seconds Pause{1};

    using Send = std::function<void(const std::string &status)>;
    explicit ServiceStatus(Send send, std::unique_ptr<Deadline> deadline = timerDeadline());

    // A line as the log has it, whether or not a log is written.
    void lineLogged(std::string_view line);

private:
    void pauseOver();

    Send send_;
    std::unique_ptr<Deadline> deadline_;
    bool pausing_ = false;
    // The latest line, once one came while pausing.
    std::optional<std::string> waiting_;
};

// The status for one log line.
std::string serviceStatusText(std::string_view line);
