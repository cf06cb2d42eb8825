#include "tests/support/mqtt_subscriber.h"

#include <QTest>

#include <mosquitto.h>

namespace {

const char *const Marker = "portlampen-test/caught-up";

} // namespace

MqttSubscriber::MqttSubscriber(int port, const QByteArray &user, const QByteArray &password)
{
    mosquitto_lib_init();
    mosquitto_ = mosquitto_new(nullptr, true, this);
    if (!user.isEmpty())
        mosquitto_username_pw_set(mosquitto_, user.constData(), password.constData());
    mosquitto_connect_callback_set(mosquitto_, onConnect);
    mosquitto_message_callback_set(mosquitto_, onMessage);
    mosquitto_reconnect_delay_set(mosquitto_, 1, 1, false);
    mosquitto_connect_async(mosquitto_, "127.0.0.1", port, 60);
    mosquitto_loop_start(mosquitto_);
}

MqttSubscriber::~MqttSubscriber()
{
    mosquitto_disconnect(mosquitto_);
    mosquitto_loop_stop(mosquitto_, false);
    mosquitto_destroy(mosquitto_);
}

void MqttSubscriber::onConnect(mosquitto *connection, void *subscriber, int code)
{
    if (code != 0)
        return;
    mosquitto_subscribe(connection, nullptr, "#", 1);
    const std::lock_guard lock(static_cast<MqttSubscriber *>(subscriber)->mutex_);
    ++static_cast<MqttSubscriber *>(subscriber)->subscriptions_;
}

void MqttSubscriber::onMessage(mosquitto *, void *subscriber, const mosquitto_message *message)
{
    auto *self = static_cast<MqttSubscriber *>(subscriber);
    const std::lock_guard lock(self->mutex_);
    if (QByteArray(message->topic) == Marker) {
        ++self->markers_;
        return;
    }
    self->received_.append(
        {QString::fromUtf8(message->topic),
         QByteArray(static_cast<const char *>(message->payload), message->payloadlen),
         message->retain});
}

bool MqttSubscriber::caughtUp()
{
    const auto subscribed = [this] {
        const std::lock_guard lock(mutex_);
        return subscriptions_ > 0;
    };
    if (!QTest::qWaitFor(subscribed, 5000))
        return false;
    int markers = 0;
    {
        const std::lock_guard lock(mutex_);
        markers = markers_;
    }
    // Sent after the subscription, so it comes after what the broker kept.
    mosquitto_publish(mosquitto_, nullptr, Marker, 1, "x", 1, false);
    return QTest::qWaitFor(
        [&] {
            const std::lock_guard lock(mutex_);
            return markers_ > markers;
        },
        5000);
}

QList<MqttSubscriber::Received> MqttSubscriber::received() const
{
    const std::lock_guard lock(mutex_);
    return received_;
}

std::optional<MqttSubscriber::Received> MqttSubscriber::latest(const QString &topic) const
{
    const std::lock_guard lock(mutex_);
    for (auto message = received_.crbegin(); message != received_.crend(); ++message) {
        if (message->topic == topic)
            return *message;
    }
    return std::nullopt;
}

QList<QByteArray> MqttSubscriber::payloads(const QString &topic) const
{
    const std::lock_guard lock(mutex_);
    QList<QByteArray> found;
    for (const Received &message : received_) {
        if (message.topic == topic)
            found.append(message.payload);
    }
    return found;
}
