#include "mqtt/mqtt_publisher.h"

#include "mqtt/mqtt_settings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTime>

#include <ostream>
#include <variant>

namespace {

const std::string TryingAgain = "; trying again, and keeping the latest " +
                                std::to_string(LineQueue::Capacity) + " lines for it";

std::string droppedText(std::uint64_t dropped)
{
    return std::to_string(dropped) + (dropped == 1 ? " line" : " lines");
}

// In one write, so that the line never mixes with what another thread says.
void say(std::ostream &diagnostics, const std::string &line)
{
    diagnostics << "portlampen: " + line + '\n';
}

} // namespace

std::unique_ptr<MqttPublisher> MqttPublisher::open(const MqttOptions &options,
                                                   std::ostream &diagnostics)
{
    std::variant<MqttSettings, std::string> checked = mqttSettings(options);
    if (const std::string *refusal = std::get_if<std::string>(&checked)) {
        say(diagnostics, *refusal);
        return nullptr;
    }
    MqttSettings &settings = std::get<MqttSettings>(checked);
    const std::string broker = "the MQTT broker at " + shownAddress(settings.broker);
    const std::string topics = settings.broker.prefix + '/' + settings.name + '/';
    auto link = std::make_shared<BrokerLink>(std::move(settings));
    std::unique_ptr<MqttPublisher> publisher(
        new MqttPublisher(link, std::thread([link] { link->run(); }), broker, diagnostics));
    // Said later, after what the verdict makes the publisher say.
    link->setNotify([target = publisher.get()](const BrokerLink::Event &event) {
        QMetaObject::invokeMethod(
            target, [target, event] { target->eventCame(event); }, Qt::QueuedConnection);
    });
    const BrokerLink::Verdict verdict = link->waitForVerdict(StartLimit);
    switch (verdict.kind) {
    case BrokerLink::Verdict::Kind::Refused:
        say(diagnostics, "cannot publish to " + broker + ": " + verdict.reason);
        return nullptr;
    case BrokerLink::Verdict::Kind::Trying:
        say(diagnostics, "cannot reach " + broker + " yet (" + verdict.reason + ')' + TryingAgain);
        publisher->disconnectedNow();
        break;
    case BrokerLink::Verdict::Kind::NoAnswer:
        say(diagnostics, "no answer from " + broker + " within " +
                             std::to_string(StartLimit.count()) + " s" + TryingAgain);
        publisher->disconnectedNow();
        break;
    case BrokerLink::Verdict::Kind::Connected:
        say(diagnostics, "publishing to " + broker + " under " + topics);
        publisher->connectedNow();
        break;
    }
    return publisher;
}

MqttPublisher::MqttPublisher(std::shared_ptr<BrokerLink> link, std::thread thread,
                             std::string broker, std::ostream &diagnostics)
    : link_(std::move(link)), thread_(std::move(thread)), broker_(std::move(broker)),
      diagnostics_(diagnostics)
{}

MqttPublisher::~MqttPublisher()
{
    stop();
}

void MqttPublisher::start()
{
    link_->goOnline();
}

void MqttPublisher::publish(const RecordLine &line)
{
    if (stopped_)
        return;
    const std::string_view csv =
        line.csv.ends_with('\n') ? line.csv.substr(0, line.csv.size() - 1) : line.csv;
    link_->hand({std::string(line.time), line.reading, line.lamps, std::string(csv)});
}

void MqttPublisher::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    link_->setNotify({});
    // What the network thread said until now is said, though no event loop ran since (a replay);
    // what it would say from now on the ending counts.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const BrokerLink::Ending ending = link_->stop(StopLimit);
    if (ending.unsent > 0)
        say(diagnostics_,
            droppedText(ending.unsent) + " did not reach " + broker_ + " before the end");
    // A thread held in a look-up or a connect keeps its link alive and ends by itself.
    if (ending.threadEnded)
        thread_.join();
    else
        thread_.detach();
}

void MqttPublisher::eventCame(const BrokerLink::Event &event)
{
    switch (event.kind) {
    case BrokerLink::Event::Kind::Lost:
        say(diagnostics_, "lost " + broker_ + " (" + event.reason + ')' + TryingAgain);
        disconnectedNow();
        break;
    case BrokerLink::Event::Kind::Refused:
        say(diagnostics_, "still cannot publish to " + broker_ + ": " + event.reason + TryingAgain);
        break;
    case BrokerLink::Event::Kind::Connected:
        say(diagnostics_, (reachedOnce_ ? broker_ + " is back" : "reached " + broker_) +
                              (event.dropped ? "; " + droppedText(event.dropped) +
                                                   " that did not fit meanwhile were dropped"
                                             : std::string()));
        connectedNow();
        break;
    case BrokerLink::Event::Kind::Dropped:
        say(diagnostics_, "dropped " + droppedText(event.dropped) + " that came faster than " +
                              broker_ + " took them");
        break;
    }
}

void MqttPublisher::disconnectedNow()
{
    status_ = "MQTT getrennt seit " + QTime::currentTime().toString("HH:mm:ss").toStdString();
    emit statusChanged();
}

void MqttPublisher::connectedNow()
{
    reachedOnce_ = true;
    status_ = "MQTT verbunden";
    emit statusChanged();
}
