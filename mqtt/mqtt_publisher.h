#pragma once

#include "mqtt/broker_link.h"
#include "mqtt/mqtt_module.h"
#include "process/command_line.h"

#include <QObject>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>
#include <thread>

// --mqtt: the bench's state and every line of its record on an MQTT broker (mqtt/bench_messages.h
// says what goes where). A run opens it as it starts, before it reads, starts it when it starts
// reading, hands it every line of the record and stops it at its end. What goes wrong later is
// said on diagnostics, a line when the broker is lost and one when it is back, from the thread
// the publisher lives on; that thread needs an event loop.
class MqttPublisher : public QObject, public MqttPublishing
{
    Q_OBJECT

public:
    // How long the start may wait for the broker's answer, and the end for the last lines.
    static constexpr std::chrono::seconds StartLimit{10};
    static constexpr std::chrono::seconds StopLimit{2};

    // The check at the start: the options, and the broker's answer for at most StartLimit.
    // None, after one line on diagnostics, when the run must not start (exit status 2): a bad
    // URL or option, an unknown host, a user name or password or a certificate refused. A broker
    // that is down or does not answer yet is said in a line, and tried again.
    static std::unique_ptr<MqttPublisher> open(const MqttOptions &options,
                                               std::ostream &diagnostics);
    // Stops, if stop() did not.
    ~MqttPublisher() override;

    // The bench is online: its availability, Home Assistant's discovery, and the lines.
    void start() override;
    // Never waits on the network: the line joins a queue that the network thread empties.
    void publish(const RecordLine &line) override;
    // Sends what waits and says the bench is offline, within StopLimit; a line on diagnostics
    // counts the lines the broker did not get.
    void stop() override;

    // What "systemctl status" shows of the broker: "MQTT verbunden" or "MQTT getrennt seit
    // 10:04:12".
    std::string statusText() const override { return status_; }

signals:
    void statusChanged();

private:
    MqttPublisher(std::shared_ptr<BrokerLink> link, std::thread thread, std::string broker,
                  std::ostream &diagnostics);

    void eventCame(const BrokerLink::Event &event);
    void disconnectedNow();
    void connectedNow();

    std::shared_ptr<BrokerLink> link_;
    std::thread thread_;
    // "the MQTT broker at mqtt://broker:1883"
    const std::string broker_;
    std::ostream &diagnostics_;
    std::string status_;
    bool stopped_ = false;
    bool reachedOnce_ = false;
};
