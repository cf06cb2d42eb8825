// What a bench publishes: its topics, the state as JSON that says what the log's line says, and
// Home Assistant's discovery of the five lamps.
#include "mqtt/bench_messages.h"

#include "log/log_line.h"
#include "tests/support/lamp_digits.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(PortReading)

namespace {

QJsonObject parsed(const std::string &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << json.c_str() << error.errorString();
    return document.object();
}

} // namespace

class TestBenchMessages : public QObject
{
    Q_OBJECT

private slots:
    void topicsUnderPrefixAndName();
    void stateSaysWhatTheLogLineSays_data();
    void stateSaysWhatTheLogLineSays();
    void discoversTheFiveLamps();
};

void TestBenchMessages::topicsUnderPrefixAndName()
{
    const BenchTopics topics = benchTopics("werkstatt/halle2", "bench1");

    QCOMPARE(topics.state, "werkstatt/halle2/bench1/state");
    QCOMPARE(topics.availability, "werkstatt/halle2/bench1/availability");
    QCOMPARE(topics.log, "werkstatt/halle2/bench1/log");
    QCOMPARE(topics.lamps.front(), "werkstatt/halle2/bench1/lamp/1");
    QCOMPARE(topics.lamps.back(), "werkstatt/halle2/bench1/lamp/5");
}

void TestBenchMessages::stateSaysWhatTheLogLineSays_data()
{
    QTest::addColumn<PortReading>("reading");
    QTest::addColumn<QString>("lamps");

    QTest::newRow("120, lamps 1 and 3") << PortReading(120) << "13";
    QTest::newRow("0, no lamp") << PortReading(0) << "";
    QTest::newRow("255, every lamp") << PortReading(255) << "12345";
    // BUSY is the complement of its bit: the JSON must not take the bit.
    QTest::newRow("BUSY's bit alone") << PortReading(128) << "4";
    QTest::newRow("no reading, lamp 5") << PortReading(NoReading::PortHeld) << "5";
}

// Every field of the JSON is the log's column of the same name, the lamps as numbers.
void TestBenchMessages::stateSaysWhatTheLogLineSays()
{
    QFETCH(PortReading, reading);
    QFETCH(QString, lamps);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1797232502123, Qt::OffsetFromUTC, 3600);
    const std::string line = reading ? logLine(time, reading.value(), lampsFromDigits(lamps))
                                     : noReadingLine(time, lampsFromDigits(lamps));
    const QStringList columns = QString::fromStdString(logHeader()).trimmed().split(u',');
    const QStringList fields = QString::fromStdString(line).trimmed().split(u',');

    const QJsonObject state =
        parsed(stateJson(line.substr(0, line.find(',')), reading, lampsFromDigits(lamps)));

    QCOMPARE(state.keys().size(), columns.size());
    for (qsizetype column = 0; column < columns.size() - 1; ++column) {
        const QJsonValue value = state.value(columns[column]);
        QVERIFY2(!value.isUndefined(), qPrintable(columns[column]));
        if (fields[column].isEmpty())
            QVERIFY2(value.isNull(), qPrintable(columns[column]));
        else
            QCOMPARE(value.isString() ? value.toString() : QString::number(value.toInt()),
                     fields[column]);
    }
    QString lit;
    for (const QJsonValue lamp : state.value("lamps").toArray())
        lit += QString::number(lamp.toInt());
    QCOMPARE(lit, fields.back());
}

void TestBenchMessages::discoversTheFiveLamps()
{
    const BenchTopics topics = benchTopics("portlampen", "bench1");

    const std::vector<Message> messages = discoveryMessages(topics, "bench1");

    QCOMPARE(messages.size(), LampCount);
    QSet<QString> ids;
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
        const QJsonObject config = parsed(messages[lamp].payload);
        const QString id = config.value("unique_id").toString();
        ids.insert(id);
        QCOMPARE(messages[lamp].topic,
                 "homeassistant/binary_sensor/" + id.toStdString() + "/config");
        QCOMPARE(config.value("name").toString(), QStringLiteral("Lampe %1").arg(lamp + 1));
        QCOMPARE(config.value("state_topic").toString().toStdString(), topics.lamps[lamp]);
        QCOMPARE(config.value("payload_on").toString(), "ON");
        QCOMPARE(config.value("payload_off").toString(), "OFF");
        QCOMPARE(config.value("availability_topic").toString().toStdString(), topics.availability);
        QCOMPARE(config.value("payload_available").toString(), "online");
        QCOMPARE(config.value("payload_not_available").toString(), "offline");
        const QJsonObject device = config.value("device").toObject();
        QCOMPARE(device.value("name").toString(), "bench1");
        QCOMPARE(device.value("identifiers").toArray(), QJsonArray{"portlampen_bench1"});
    }
    QCOMPARE(ids.size(), qsizetype(LampCount));
}

QTEST_APPLESS_MAIN(TestBenchMessages)

#include "tst_bench_messages.moc"
