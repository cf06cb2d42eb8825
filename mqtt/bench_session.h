#pragma once

#include "mqtt/bench_messages.h"
#include "mqtt/line_queue.h"
#include "mqtt/mqtt_settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct mosquitto;

// What a bench publishes on a connection to its broker, in order: online and Home Assistant's
// discovery, then the lines as they come, each on the log's topic, and the state of the latest.
// All of it at least once; no more at a time than the broker has acknowledged, so that
// libmosquitto's own queue, which has no bound, stays small and lines wait in the bounded one.
class BenchSession
{
public:
    // Enough to keep a connection busy.
    static constexpr std::size_t InFlightLimit = 100;

    BenchSession(const MqttSettings &settings, LineQueue &queue);

    const BenchTopics &topics() const { return topics_; }

    // A new connection: the broker may have lost what it kept (a restart without persistence),
    // so all of it again.
    void begin();
    // What waits, as far as the broker keeps up. Returns the lines dropped while it was
    // connected once the queue is empty again, else 0.
    std::uint64_t publishWaiting(mosquitto *connection);
    void publishOffline(mosquitto *connection);
    void acknowledged(int messageId);
    bool allAcknowledged() const { return inFlight_.empty(); }
    // Whether the broker's acknowledgements are due to be read, half the room being taken.
    bool awaitsAcknowledgements() const { return inFlight_.size() >= InFlightLimit / 2; }
    // Whether no line fits until the broker acknowledges what is in flight.
    bool full() const { return inFlight_.size() + StateMessages >= InFlightLimit; }
    // Lines handed to libmosquitto that the broker did not acknowledge: they may not have reached
    // it.
    std::uint64_t unacknowledgedLines() const;

private:
    // A state's messages: its JSON and the lamps.
    static constexpr std::size_t StateMessages = 1 + LampCount;

    void publishState(mosquitto *connection, const QueuedLine &line);
    void publish(mosquitto *connection, const std::string &topic, std::string_view payload,
                 bool retained, bool logLine = false);

    const BenchTopics topics_;
    const std::string name_;
    const bool discovery_;
    LineQueue &queue_;
    bool onlineSent_ = false;
    bool stateUnpublished_ = true;
    std::optional<QueuedLine> latest_;
    LampSet publishedLamps_;
    // Message id to whether it is a line of the log.
    std::unordered_map<int, bool> inFlight_;
};
