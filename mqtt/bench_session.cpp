#include "mqtt/bench_session.h"

#include <mosquitto.h>

#include <algorithm>

namespace {

constexpr int AtLeastOnce = 1;

} // namespace

BenchSession::BenchSession(const MqttSettings &settings, LineQueue &queue)
    : topics_(benchTopics(settings.broker.prefix, settings.name)), name_(settings.name),
      discovery_(settings.discovery), queue_(queue)
{}

void BenchSession::begin()
{
    onlineSent_ = false;
    stateUnpublished_ = true;
}

std::uint64_t BenchSession::publishWaiting(mosquitto *connection)
{
    if (!onlineSent_) {
        publish(connection, topics_.availability, Online, true);
        if (discovery_) {
            for (const Message &message : discoveryMessages(topics_, name_))
                publish(connection, message.topic, message.payload, true);
        }
        onlineSent_ = true;
    }
    const std::size_t room = InFlightLimit - std::min(InFlightLimit, inFlight_.size());
    if (room <= StateMessages)
        return 0;
    std::vector<QueuedLine> lines = queue_.take(room - StateMessages);
    for (const QueuedLine &line : lines)
        publish(connection, topics_.log, line.csv, false, true);
    if (!lines.empty())
        latest_ = std::move(lines.back());
    // Lines that came together get one state, their latest: the log's topic has every line.
    if (latest_ && (stateUnpublished_ || !lines.empty()))
        publishState(connection, *latest_);
    return queue_.size() == 0 ? queue_.takeDropped() : 0;
}

void BenchSession::publishOffline(mosquitto *connection)
{
    publish(connection, topics_.availability, Offline, true);
}

void BenchSession::acknowledged(int messageId)
{
    inFlight_.erase(messageId);
}

std::uint64_t BenchSession::unacknowledgedLines() const
{
    return std::uint64_t(std::count_if(inFlight_.begin(), inFlight_.end(),
                                       [](const auto &sent) { return sent.second; }));
}

void BenchSession::publishState(mosquitto *connection, const QueuedLine &line)
{
    publish(connection, topics_.state, stateJson(line.time, line.reading, line.lamps), true);
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
        if (stateUnpublished_ || line.lamps[lamp] != publishedLamps_[lamp])
            publish(connection, topics_.lamps[lamp], lampPayload(line.lamps[lamp]), true);
    }
    publishedLamps_ = line.lamps;
    stateUnpublished_ = false;
}

void BenchSession::publish(mosquitto *connection, const std::string &topic,
                           std::string_view payload, bool retained, bool logLine)
{
    int messageId = 0;
    // A failure here is the connection's, which the next loop reports.
    if (mosquitto_publish(connection, &messageId, topic.c_str(), int(payload.size()),
                          payload.data(), AtLeastOnce, retained) == MOSQ_ERR_SUCCESS)
        inFlight_[messageId] = logLine;
}
