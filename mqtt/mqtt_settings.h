#pragma once

#include "mqtt/broker_address.h"
#include "process/command_line.h"

#include <optional>
#include <string>
#include <variant>

// What a run publishes to its MQTT broker with, checked once as it starts.
struct MqttSettings
{
    BrokerAddress broker;
    // The bench's level in the topics, and its device in Home Assistant.
    std::string name;
    // With mqtts://, the CA certificates the broker's certificate is checked against; none for
    // the system's.
    std::optional<std::string> caFile;
    std::optional<std::string> password;
    bool discovery = true;
};

// The settings the options ask for, or what is wrong with them as a line for standard error
// says it after "portlampen: ". The password is the first line of --mqtt-password-file, or
// without it of systemd's credential $CREDENTIALS_DIRECTORY/mqtt-password where that exists.
std::variant<MqttSettings, std::string> mqttSettings(const MqttOptions &options);
