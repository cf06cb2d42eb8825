#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

struct mosquitto;
struct mosquitto_message;

// A real subscriber to '#' on a broker on 127.0.0.1, through libmosquitto's own thread: what it
// received, with the retain flag as the broker set it. It connects again when the broker was
// gone, subscribing anew.
class MqttSubscriber
{
public:
    struct Received
    {
        QString topic;
        QByteArray payload;
        // Set by the broker for what it kept before this subscriber came.
        bool retained;
    };

    explicit MqttSubscriber(int port, const QByteArray &user = {}, const QByteArray &password = {});
    ~MqttSubscriber();

    // Waits until the broker has sent all it kept: a message of the subscriber's own has come
    // back after it.
    bool caughtUp();
    QList<Received> received() const;
    // The last message on topic.
    std::optional<Received> latest(const QString &topic) const;
    // The payloads on topic, in the order they came.
    QList<QByteArray> payloads(const QString &topic) const;

private:
    static void onConnect(mosquitto *, void *subscriber, int code);
    static void onMessage(mosquitto *, void *subscriber, const mosquitto_message *message);

    mosquitto *mosquitto_;
    mutable std::mutex mutex_;
    QList<Received> received_;
    int subscriptions_ = 0;
    int markers_ = 0;
};
