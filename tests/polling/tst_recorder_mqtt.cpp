// The record's lines on a real broker, Debian's mosquitto on 127.0.0.1, from the polling of a
// fake port: what subscribers read back while it runs and after it, and the bench offline once
// it has stopped.
#include "polling/mqtt_module_loader.h"
#include "polling/polling.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_port_reader.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mqtt_subscriber.h"
#include "tests/support/retained_bench.h"

#include <QtTest>

#include <sstream>

namespace {

// The lamps the fake table lights for a reading: those of its byte's low bits, 5 for none.
LampSet lampsFor(const PortReading &reading)
{
    return reading ? LampSet(reading.value() % 32) : LampSet(0b10000);
}

// "value|lamps" of each line, as the log's topic had them.
QStringList valuesAndLamps(const QList<QByteArray> &lines)
{
    QStringList found;
    for (const QByteArray &line : lines)
        found << QString::fromUtf8(line.split(',').value(1) + '|' + line.split(',').value(7));
    return found;
}

} // namespace

class TestRecorderMqtt : public QObject
{
    Q_OBJECT

private slots:
    void publishedFromTheFakePort_data();
    void publishedFromTheFakePort();
};

void TestRecorderMqtt::publishedFromTheFakePort_data()
{
    QTest::addColumn<QList<int>>("values"); // one a tick; -1 for a read that gave nothing
    QTest::addColumn<bool>("discovery");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("a change, then the same again")
        << QList<int>{7, 7, 120} << true << QStringList{"7|123", "120|45"};
    QTest::newRow("no reading between readings")
        << QList<int>{120, -1, -1, 3} << true << QStringList{"120|45", "|5", "3|12"};
    QTest::newRow("every lamp, then none, without discovery")
        << QList<int>{31, 32} << false << QStringList{"31|12345", "32|"};
}

// Only the broker takes the readings: no log is written, and no other output is connected.
void TestRecorderMqtt::publishedFromTheFakePort()
{
    QFETCH(QList<int>, values);
    QFETCH(bool, discovery);
    QFETCH(QStringList, lines);
    MosquittoBroker broker({"allow_anonymous true"});
    QVERIFY(broker.start());
    MqttSubscriber listening(broker.port());
    QVERIFY(listening.caughtUp());
    std::ostringstream said;
    Recorder recorder(CommandLine(), said);
    MqttOptions options{QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()), "bench1"};
    options.discovery = discovery;
    MqttModule *module = loadMqttModule(PORTLAMPEN_MQTT_MODULE, said);
    QVERIFY(module);
    QVERIFY(recorder.openMqtt(*module, options));
    QCOMPARE(recorder.mqttStatus(), "MQTT verbunden");
    recorder.startMqtt();
    FakePortReader port;
    FakeInputSource source(port);
    Polling polling(source, recorder, lampsFor, said);

    polling.pollingStarted();
    for (const int value : values) {
        const PortReading read =
            value < 0 ? PortReading(NoReading::NoPort) : PortReading(std::uint8_t(value));
        polling.tick(read, lampsFor(read));
    }

    const QString log = QStringLiteral("portlampen/bench1/log");
    QTRY_COMPARE(valuesAndLamps(listening.payloads(log)), lines);
    MqttSubscriber later(broker.port());
    QVERIFY(later.caughtUp());
    QCOMPARE(retainedBench(later, "bench1"),
             retainedAfter(listening.payloads(log).last(), "online", discovery));

    recorder.stopMqtt();

    MqttSubscriber afterTheEnd(broker.port());
    QVERIFY(afterTheEnd.caughtUp());
    QCOMPARE(retainedBench(afterTheEnd, "bench1"),
             retainedAfter(listening.payloads(log).last(), "offline", discovery));
    QCOMPARE(QString::fromStdString(said.str()),
             QStringLiteral("portlampen: publishing to the MQTT broker at mqtt://127.0.0.1:%1 "
                            "under portlampen/bench1/\nportlampen: reading a fake\n")
                 .arg(broker.port()));
}

QTEST_GUILESS_MAIN(TestRecorderMqtt)
#include "tst_recorder_mqtt.moc"
