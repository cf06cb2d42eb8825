#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Where --mqtt publishes, from mqtt://[user@]host[:port][/prefix], or mqtts:// for TLS. A URL
// holds no password: the command line is there for every user to read.
struct BrokerAddress
{
    static constexpr int MqttPort = 1883;
    static constexpr int MqttsPort = 8883;

    bool tls = false;
    // A name or an address; an IPv6 address without its brackets.
    std::string host;
    int port = MqttPort;
    // The topic levels before the bench's name.
    std::string prefix = "portlampen";
    std::optional<std::string> user;
};

// The address as messages show it, "mqtts://bench@broker:8883/werkstatt".
std::string shownAddress(const BrokerAddress &address);

// The address a URL gives, or what is wrong with it, as a line for standard error says it
// after "portlampen: ". User and prefix may be percent-encoded.
std::variant<BrokerAddress, std::string> brokerAddress(std::string_view url);
