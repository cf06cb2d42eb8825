#pragma once

#include "tests/support/mqtt_subscriber.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// What a bench keeps on its broker, as a subscriber that came later reads it, and what it should
// keep after a line of its log: "state <the JSON turned back into the log's line>", "lamp/1 ON"
// to "lamp/5 ...", "availability online", "discovery 5" (the lamps' retained configs). Each one
// not retained says so.

// The state's JSON as the log's line without its line end, read by Qt's JSON reader.
inline QString lineOfState(const QByteArray &json)
{
    const QJsonObject state = QJsonDocument::fromJson(json).object();
    const auto number = [&](const char *key) {
        return state.value(key).isNull() ? QString() : QString::number(state.value(key).toInt());
    };
    QStringList fields{state.value("time").toString(), number("value")};
    for (const char *pin :
         {"pin10_ack", "pin11_busy", "pin12_paper_end", "pin13_select", "pin15_error"})
        fields << number(pin);
    QString lamps;
    for (const QJsonValue lamp : state.value("lamps").toArray())
        lamps += QString::number(lamp.toInt());
    return (fields << lamps).join(u',');
}

inline QStringList retainedBench(const MqttSubscriber &subscriber, const QString &name)
{
    const QString topics = "portlampen/" + name + '/';
    QStringList kept;
    const auto keep = [&](const QString &topic, const auto &text) {
        if (const std::optional<MqttSubscriber::Received> message =
                subscriber.latest(topics + topic))
            kept << topic + ' ' + text(message->payload) +
                        (message->retained ? "" : " (not retained)");
    };
    const auto asIs = [](const QByteArray &payload) { return QString::fromUtf8(payload); };
    keep("state", lineOfState);
    for (int lamp = 1; lamp <= 5; ++lamp)
        keep(QStringLiteral("lamp/%1").arg(lamp), asIs);
    keep("availability", asIs);
    int configs = 0;
    for (const MqttSubscriber::Received &message : subscriber.received()) {
        configs +=
            message.retained && !message.payload.isEmpty() &&
            message.topic.startsWith("homeassistant/binary_sensor/portlampen_" + name + "_lamp") &&
            message.topic.endsWith("/config");
    }
    return kept << QStringLiteral("discovery %1").arg(configs);
}

// After logLine, "time,value,pins…,lamps" with or without its line end.
inline QStringList retainedAfter(QByteArray logLine, const QString &availability, bool discovery)
{
    if (logLine.endsWith('\n'))
        logLine.chop(1);
    const QString line = QString::fromUtf8(logLine);
    const QString lamps = line.section(u',', 7);
    QStringList kept{"state " + line};
    for (int lamp = 1; lamp <= 5; ++lamp)
        kept << QStringLiteral("lamp/%1 %2")
                    .arg(lamp)
                    .arg(lamps.contains(QString::number(lamp)) ? "ON" : "OFF");
    return kept << "availability " + availability
                << QStringLiteral("discovery %1").arg(discovery ? 5 : 0);
}
