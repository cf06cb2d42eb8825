#pragma once

#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// What one bench publishes, under <prefix>/<name>/. State is retained, so that a dashboard that
// subscribes later sees the present at once; the lines of the log are events and are not.
struct BenchTopics
{
    // The latest line as JSON.
    std::string state;
    // Each lamp as ON or OFF, lamp 1 first: <prefix>/<name>/lamp/1.
    std::array<std::string, LampCount> lamps;
    // online while the bench publishes, offline after it, and as its last will.
    std::string availability;
    // Each line of the log as its CSV text.
    std::string log;
};

BenchTopics benchTopics(const std::string &prefix, const std::string &name);

inline constexpr std::string_view Online = "online";
inline constexpr std::string_view Offline = "offline";

inline std::string_view lampPayload(bool lit)
{
    return lit ? "ON" : "OFF";
}

// {"time":"2026-12-14T08:15:02.123+01:00","value":120,"pin10_ack":1,...,"lamps":[1,3]}, in the
// log's order, each pin by its column's name (log/log_columns.h); the value and the pins null for
// no reading.
std::string stateJson(std::string_view time, PortReading reading, LampSet lamps);

struct Message
{
    std::string topic;
    std::string payload;
};

// Home Assistant's MQTT discovery, retained: one binary sensor per lamp, its device the bench,
// unavailable while the bench is offline.
std::vector<Message> discoveryMessages(const BenchTopics &topics, const std::string &name);
