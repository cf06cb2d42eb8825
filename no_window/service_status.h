#pragma once

#include "on_change/deadline.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The line "systemctl status" shows for the service: what the last log line says, as
// "Wert 120, Lampen 13, seit 10:04:12", and with --mqtt the broker's state after it,
// "; MQTT verbunden". Sent at most once a second, however fast lines come; the latest is sent
// when the second is over.
class ServiceStatus
{
public:
    static constexpr std::chrono::seconds Pause{1};

    using Send = std::function<void(const std::string &status)>;
    explicit ServiceStatus(Send send, std::unique_ptr<Deadline> deadline = timerDeadline());

    // A line as the log has it, whether or not a log is written.
    void lineLogged(std::string_view line);
    // The broker's part, as the publisher says it ("MQTT getrennt seit 10:04:12").
    void brokerChanged(const std::string &status);

private:
    void changed();
    void pauseOver();
    std::string text() const;

    Send send_;
    std::unique_ptr<Deadline> deadline_;
    bool pausing_ = false;
    // Something changed while pausing.
    bool waiting_ = false;
    // The latest line, once one came.
    std::optional<std::string> line_;
    std::string broker_;
};

// The status for one log line.
std::string serviceStatusText(std::string_view line);
