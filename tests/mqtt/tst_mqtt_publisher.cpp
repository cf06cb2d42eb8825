// The publisher against a real broker, Debian's mosquitto on 127.0.0.1: what subscribers read
// back after lines handed in, the bench going offline, and a broker that is not there yet or
// goes away for a while.
#include "mqtt/mqtt_publisher.h"

#include "log/log_line.h"
#include "tests/support/lamp_digits.h"
#include "tests/support/lines_said_lost.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mqtt_subscriber.h"
#include "vocabulary/tick.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <sstream>

using namespace std::chrono_literals;

namespace {

const QString Log = QStringLiteral("portlampen/bench1/log");
const QString State = QStringLiteral("portlampen/bench1/state");
const QString Availability = QStringLiteral("portlampen/bench1/availability");

struct Handed
{
    std::string csv;
    PortReading reading;
    LampSet lamps;
};

// The record's line n, a tick after the one before: "120:13", or "-:5" for no reading.
Handed lineOf(int n, const QString &valueAndLamps)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1797232502000 + qint64(n) * 100);
    const QString value = valueAndLamps.section(u':', 0, 0);
    const LampSet lamps = lampsFromDigits(valueAndLamps.section(u':', 1));
    if (value == "-")
        return {noReadingLine(time, lamps), NoReading::NoPort, lamps};
    return {logLine(time, value.toInt(), lamps), std::uint8_t(value.toInt()), lamps};
}

void handIn(MqttPublisher &publisher, const Handed &line)
{
    const std::string_view csv = line.csv;
    publisher.publish({csv.substr(0, csv.find(',')), line.reading, line.lamps, csv});
}

QByteArray withoutLineEnd(const std::string &csv)
{
    return QByteArray::fromStdString(csv).chopped(1);
}

QStringList linesOf(const std::ostringstream &said)
{
    return QString::fromStdString(said.str()).split(u'\n', Qt::SkipEmptyParts);
}

QString url(const MosquittoBroker &broker)
{
    return QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port());
}

QString at(const MosquittoBroker &broker)
{
    return "the MQTT broker at " + url(broker);
}

} // namespace

class TestMqttPublisher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void retainedForALaterSubscriber_data();
    void retainedForALaterSubscriber();
    void offlineAfterStop();
    void reachesABrokerThatComesLater();
    void stopCountsWhatDidNotGo();
    void everyLineArrivesOrIsCounted();
    void brokerAwayForTenSeconds();

private:
    std::unique_ptr<MosquittoBroker> broker_;
};

void TestMqttPublisher::init()
{
    // Beyond its queue of 1000, the broker would drop what a subscriber of the test's has not
    // taken yet.
    broker_ = std::make_unique<MosquittoBroker>(
        QStringList{"allow_anonymous true", "max_queued_messages 0"});
}

void TestMqttPublisher::retainedForALaterSubscriber_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("discovery");

    QTest::newRow("a reading") << QStringList{"120:13"} << true;
    QTest::newRow("no reading after one") << QStringList{"120:13", "-:5"} << true;
    QTest::newRow("every lamp, then none") << QStringList{"255:12345", "0:"} << true;
    QTest::newRow("without discovery") << QStringList{"7:2", "8:2"} << false;
}

// The state of the last line, each lamp, online, and the discovery; the lines only to who
// listened as they came.
void TestMqttPublisher::retainedForALaterSubscriber()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, discovery);
    QVERIFY(broker_->start());
    MqttSubscriber listening(broker_->port());
    QVERIFY(listening.caughtUp());
    std::ostringstream said;
    MqttOptions options{url(*broker_), "bench1"};
    options.discovery = discovery;

    const std::unique_ptr<MqttPublisher> publisher = MqttPublisher::open(options, said);
    QVERIFY(publisher);
    publisher->start();
    QList<QByteArray> csv;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const Handed line = lineOf(int(n), lines[n]);
        handIn(*publisher, line);
        csv << withoutLineEnd(line.csv);
    }
    QTRY_COMPARE(listening.payloads(Log), csv);
    MqttSubscriber later(broker_->port());
    QVERIFY(later.caughtUp());

    const Handed last = lineOf(int(lines.size() - 1), lines.back());
    const std::string time = last.csv.substr(0, last.csv.find(','));
    QCOMPARE(later.latest(State)->payload,
             QByteArray::fromStdString(stateJson(time, last.reading, last.lamps)));
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
        const QString topic = QStringLiteral("portlampen/bench1/lamp/%1").arg(lamp + 1);
        QVERIFY2(later.latest(topic), qPrintable(topic));
        QCOMPARE(later.latest(topic)->payload, last.lamps[lamp] ? "ON" : "OFF");
    }
    QCOMPARE(later.latest(Availability)->payload, "online");
    qsizetype discovered = 0;
    for (const MqttSubscriber::Received &message : later.received()) {
        QVERIFY2(message.retained, qPrintable(message.topic));
        QVERIFY(message.topic != Log);
        discovered += message.topic.startsWith("homeassistant/binary_sensor/portlampen_bench1_");
    }
    QCOMPARE(discovered, discovery ? qsizetype(LampCount) : 0);
    QCOMPARE(linesOf(said), QStringList{"portlampen: publishing to " + at(*broker_) +
                                        " under portlampen/bench1/"});
    QCOMPARE(publisher->statusText(), "MQTT verbunden");
}

void TestMqttPublisher::offlineAfterStop()
{
    QVERIFY(broker_->start());
    std::ostringstream said;
    const std::unique_ptr<MqttPublisher> publisher =
        MqttPublisher::open({url(*broker_), "bench1"}, said);
    QVERIFY(publisher);
    publisher->start();
    const Handed line = lineOf(0, "120:13");
    handIn(*publisher, line);

    publisher->stop();

    MqttSubscriber later(broker_->port());
    QVERIFY(later.caughtUp());
    QCOMPARE(later.latest(Availability)->payload, "offline");
    QVERIFY(later.latest(Availability)->retained);
    QVERIFY(later.latest(State));
    QCOMPARE(linesOf(said).size(), 1);
}

// Not there at the start: one line says so, and one when it is reached.
void TestMqttPublisher::reachesABrokerThatComesLater()
{
    std::ostringstream said;
    const std::unique_ptr<MqttPublisher> publisher =
        MqttPublisher::open({url(*broker_), "bench1"}, said);
    QVERIFY(publisher);
    QSignalSpy statusChanged(publisher.get(), &MqttPublisher::statusChanged);
    QCOMPARE(linesOf(said),
             QStringList{"portlampen: cannot reach " + at(*broker_) +
                         " yet (Connection refused); trying again, and keeping the latest "
                         "10000 lines for it"});
    QVERIFY(QString::fromStdString(publisher->statusText()).startsWith("MQTT getrennt seit "));
    publisher->start();
    handIn(*publisher, lineOf(0, "120:13"));

    QVERIFY(broker_->start());

    QTRY_COMPARE_WITH_TIMEOUT(linesOf(said).size(), 2, 10000);
    QCOMPARE(linesOf(said).back(), "portlampen: reached " + at(*broker_));
    QCOMPARE(publisher->statusText(), "MQTT verbunden");
    QCOMPARE(statusChanged.count(), 1);
    MqttSubscriber later(broker_->port());
    QTRY_VERIFY(later.latest(State));
    QCOMPARE(later.latest(Availability)->payload, "online");
}

// Stopped while the broker is away: within the limit, not waiting for it, and saying how many
// lines it did not get.
void TestMqttPublisher::stopCountsWhatDidNotGo()
{
    QVERIFY(broker_->start());
    std::ostringstream said;
    const std::unique_ptr<MqttPublisher> publisher =
        MqttPublisher::open({url(*broker_), "bench1"}, said);
    QVERIFY(publisher);
    publisher->start();
    broker_->stop();
    QTRY_COMPARE(linesOf(said).size(), 2);
    for (int n = 0; n < 3; ++n)
        handIn(*publisher, lineOf(n, "120:13"));
    QElapsedTimer stopping;
    stopping.start();

    publisher->stop();

    QVERIFY(stopping.elapsed() < std::chrono::milliseconds(MqttPublisher::StopLimit).count());
    QCOMPARE(linesOf(said).back(),
             "portlampen: 3 lines did not reach " + at(*broker_) + " before the end");
}

// Lines handed in far faster than the broker takes them and without an event loop, as a replay
// hands them: each one reaches the broker or is counted on diagnostics, whether it was dropped
// while the publisher ran or at its end.
void TestMqttPublisher::everyLineArrivesOrIsCounted()
{
    QVERIFY(broker_->start());
    MqttSubscriber listening(broker_->port());
    QVERIFY(listening.caughtUp());
    std::ostringstream said;
    const std::unique_ptr<MqttPublisher> publisher =
        MqttPublisher::open({url(*broker_), "bench1"}, said);
    QVERIFY(publisher);
    publisher->start();
    const int handed = 5 * int(LineQueue::Capacity);
    for (int n = 0; n < handed; ++n)
        handIn(*publisher, lineOf(n, n % 2 ? "7:2" : "-:5"));

    publisher->stop();

    const std::optional<int> counted = linesSaidLost(linesOf(said).mid(1), at(*broker_));
    QVERIFY2(counted, said.str().c_str());
    QVERIFY(*counted > 0);
    QTRY_COMPARE(listening.payloads(Log).size() + *counted, handed);
}

// The broker stopped for ten seconds: one line each way, every line handed in without waiting,
// the latest of them sent when it is back with the count of those that did not fit, and the
// state that it forgot published again.
void TestMqttPublisher::brokerAwayForTenSeconds()
{
    QVERIFY(broker_->start());
    std::ostringstream said;
    const std::unique_ptr<MqttPublisher> publisher =
        MqttPublisher::open({url(*broker_), "bench1"}, said);
    QVERIFY(publisher);
    publisher->start();
    MqttSubscriber listening(broker_->port());
    QVERIFY(listening.caughtUp());
    int handed = 0;
    handIn(*publisher, lineOf(handed++, "120:13"));
    QTRY_COMPARE(listening.payloads(Log).size(), 1);

    broker_->stop();
    QTRY_COMPARE(linesOf(said).size(), 2);
    QCOMPARE(linesOf(said).back(), "portlampen: lost " + at(*broker_) +
                                       " (the connection was lost); trying again, and keeping "
                                       "the latest 10000 lines for it");
    QVERIFY(QString::fromStdString(publisher->statusText()).startsWith("MQTT getrennt seit "));
    const int beforeOutage = handed;
    std::chrono::nanoseconds longest{};
    const auto timedHandIn = [&] {
        const Handed line = lineOf(handed, handed % 2 ? "7:2" : "-:5");
        const auto before = std::chrono::steady_clock::now();
        handIn(*publisher, line);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
        ++handed;
    };
    QElapsedTimer outage;
    outage.start();
    while (outage.elapsed() < 10'000) {
        timedHandIn();
        QTest::qWait(10);
    }
    // A queue's worth more at once: the first of the outage's lines do not fit.
    for (std::size_t n = 0; n < LineQueue::Capacity; ++n)
        timedHandIn();
    const int dropped = handed - beforeOutage - int(LineQueue::Capacity);
    QVERIFY(broker_->start());
    // Subscribed before the publisher's next try, at least a few seconds off.
    MqttSubscriber after(broker_->port());
    QVERIFY(after.caughtUp());

    QTRY_COMPARE_WITH_TIMEOUT(linesOf(said).size(), 3, 30'000);
    QCOMPARE(linesOf(said).back(), QStringLiteral("portlampen: %1 is back; %2 lines that did not "
                                                  "fit meanwhile were dropped")
                                       .arg(at(*broker_))
                                       .arg(dropped));
    QCOMPARE(publisher->statusText(), "MQTT verbunden");
    QList<QByteArray> latest;
    for (int n = handed - int(LineQueue::Capacity); n < handed; ++n)
        latest << withoutLineEnd(lineOf(n, n % 2 ? "7:2" : "-:5").csv);
    QTRY_COMPARE_WITH_TIMEOUT(after.payloads(Log).size(), latest.size(), 20'000);
    QCOMPARE(after.payloads(Log), latest);
    MqttSubscriber later(broker_->port());
    QVERIFY(later.caughtUp());
    const Handed last = lineOf(handed - 1, (handed - 1) % 2 ? "7:2" : "-:5");
    QCOMPARE(later.latest(State)->payload,
             QByteArray::fromStdString(
                 stateJson(last.csv.substr(0, last.csv.find(',')), last.reading, last.lamps)));
    QCOMPARE(later.latest(Availability)->payload, "online");
    QVERIFY(later.latest("homeassistant/binary_sensor/portlampen_bench1_lamp5/config"));
    qInfo("longest hand-in while the broker was away: %.3f ms",
          std::chrono::duration<double, std::milli>(longest).count());
    // It takes a lock that no call into the network holds: far below a tick, also on a busy
    // machine.
    QVERIFY(longest < Tick / 4);
}

QTEST_MAIN(TestMqttPublisher)

#include "tst_mqtt_publisher.moc"
