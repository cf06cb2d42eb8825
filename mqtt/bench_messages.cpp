#include "mqtt/bench_messages.h"

#include "log/log_columns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

BenchTopics benchTopics(const std::string &prefix, const std::string &name)
{
    const std::string bench = prefix + '/' + name + '/';
    BenchTopics topics;
    topics.state = bench + "state";
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp)
        topics.lamps[lamp] = bench + "lamp/" + std::to_string(lamp + 1);
    topics.availability = bench + "availability";
    topics.log = bench + "log";
    return topics;
}

std::string stateJson(std::string_view time, PortReading reading, LampSet lamps)
{
    // The time is the log's, digits and signs only: nothing in it needs escaping.
    std::string json = "{\"time\":\"" + std::string(time) + "\",\"value\":";
    json += reading ? std::to_string(reading.value()) : "null";
    for (const StatusPin &pin : StatusPins)
        json += ",\"" + pinColumnName(pin) +
                "\":" + (reading ? std::to_string(pinLevel(reading.value(), pin)) : "null");
    json += ",\"lamps\":[";
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
        if (lamps[lamp])
            json += (json.ends_with('[') ? "" : ",") + std::to_string(lamp + 1);
    }
    return json + "]}";
}

std::vector<Message> discoveryMessages(const BenchTopics &topics, const std::string &name)
{
    const QString bench = QStringLiteral("portlampen_") + QString::fromStdString(name);
    const QJsonObject device{{"identifiers", QJsonArray{bench}},
                             {"name", QString::fromStdString(name)},
                             {"model", "portlampen"}};
    std::vector<Message> messages;
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
        const QString id = bench + QStringLiteral("_lamp%1").arg(lamp + 1);
        const QJsonObject config{
            {"name", QStringLiteral("Lampe %1").arg(lamp + 1)},
            {"unique_id", id},
            {"object_id", id},
            {"device", device},
            {"state_topic", QString::fromStdString(topics.lamps[lamp])},
            {"payload_on", QString::fromUtf8(lampPayload(true))},
            {"payload_off", QString::fromUtf8(lampPayload(false))},
            {"availability_topic", QString::fromStdString(topics.availability)},
            {"payload_available", QString::fromUtf8(Online)},
            {"payload_not_available", QString::fromUtf8(Offline)},
        };
        messages.push_back({"homeassistant/binary_sensor/" + id.toStdString() + "/config",
                            QJsonDocument(config).toJson(QJsonDocument::Compact).toStdString()});
    }
    return messages;
}
