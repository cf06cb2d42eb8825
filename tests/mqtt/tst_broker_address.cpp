// --mqtt's URL: what each part gives, and one line for each way it can be wrong.
#include "mqtt/broker_address.h"

#include <QTest>

class TestBrokerAddress : public QObject
{
    Q_OBJECT

private slots:
    void readsTheParts_data();
    void readsTheParts();
    void refusesWithOneLine_data();
    void refusesWithOneLine();
};

void TestBrokerAddress::readsTheParts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("user"); // empty for none
    QTest::addColumn<QString>("shown");

    QTest::newRow("host alone") << "mqtt://broker" << false << "broker" << 1883 << "portlampen"
                                << ""
                                << "mqtt://broker:1883";
    QTest::newRow("mqtts takes 8883")
        << "mqtts://broker.example.org" << true << "broker.example.org" << 8883 << "portlampen"
        << ""
        << "mqtts://broker.example.org:8883";
    QTest::newRow("port and prefix") << "mqtt://10.0.0.5:11883/werkstatt/halle2" << false
                                     << "10.0.0.5" << 11883 << "werkstatt/halle2"
                                     << ""
                                     << "mqtt://10.0.0.5:11883/werkstatt/halle2";
    QTest::newRow("a slash alone keeps the default prefix")
        << "mqtt://broker/" << false << "broker" << 1883 << "portlampen"
        << ""
        << "mqtt://broker:1883";
    QTest::newRow("a slash at the end of the prefix")
        << "mqtt://broker/werkstatt/" << false << "broker" << 1883 << "werkstatt"
        << ""
        << "mqtt://broker:1883/werkstatt";
    QTest::newRow("user") << "mqtts://bench7@broker:9883" << true << "broker" << 9883
                          << "portlampen"
                          << "bench7"
                          << "mqtts://bench7@broker:9883";
    QTest::newRow("user and prefix percent-encoded")
        << "mqtt://b%40nk@broker/Pr%C3%BCfstand%201" << false << "broker" << 1883
        << "Pr\u00fcfstand 1"
        << "b@nk"
        << "mqtt://b@nk@broker:1883/Pr\u00fcfstand 1";
    QTest::newRow("IPv6") << "mqtt://[::1]:1884" << false << "::1" << 1884 << "portlampen"
                          << ""
                          << "mqtt://[::1]:1884";
    QTest::newRow("the scheme in capitals")
        << "MQTTS://broker" << true << "broker" << 8883 << "portlampen"
        << ""
        << "mqtts://broker:8883";
}

void TestBrokerAddress::readsTheParts()
{
    QFETCH(QString, url);
    QFETCH(bool, tls);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, prefix);
    QFETCH(QString, user);
    QFETCH(QString, shown);

    const std::variant<BrokerAddress, std::string> read = brokerAddress(url.toStdString());

    const BrokerAddress *address = std::get_if<BrokerAddress>(&read);
    QVERIFY2(address, address ? "" : std::get<std::string>(read).c_str());
    QCOMPARE(address->tls, tls);
    QCOMPARE(QString::fromStdString(address->host), host);
    QCOMPARE(address->port, port);
    QCOMPARE(QString::fromStdString(address->prefix), prefix);
    QCOMPARE(QString::fromStdString(address->user.value_or("")), user);
    QCOMPARE(QString::fromStdString(shownAddress(*address)), shown);
}

void TestBrokerAddress::refusesWithOneLine_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");

    const QString form = "--mqtt takes mqtt://[user@]host[:port][/prefix] or mqtts://..., not ";
    QTest::newRow("another scheme") << "http://broker" << form + "\"http://broker\"";
    QTest::newRow("no scheme") << "broker:1883" << form + "\"broker:1883\"";
    QTest::newRow("empty") << "" << form + "\"\"";
    QTest::newRow("no host") << "mqtt://"
                             << "--mqtt: \"mqtt://\" names no host";
    QTest::newRow("a port alone") << "mqtt://:1883"
                                  << "--mqtt: \"mqtt://:1883\" names no host";
    QTest::newRow("port 0") << "mqtt://broker:0"
                            << "--mqtt: the port in \"mqtt://broker:0\" is no number from 1 to "
                               "65535";
    QTest::newRow("port too large")
        << "mqtt://broker:65536"
        << "--mqtt: the port in \"mqtt://broker:65536\" is no number from 1 to 65535";
    QTest::newRow("port with a sign")
        << "mqtt://broker:+1883"
        << "--mqtt: the port in \"mqtt://broker:+1883\" is no number from 1 to 65535";
    QTest::newRow("colon without a port")
        << "mqtt://broker:"
        << "--mqtt: the port in \"mqtt://broker:\" is no number from 1 to "
           "65535";
    QTest::newRow("IPv6 without its brackets") << "mqtt://::1"
                                               << "--mqtt: \"mqtt://::1\" names no host";
    QTest::newRow("brackets without an IPv6 address")
        << "mqtt://[broker]"
        << "--mqtt: \"mqtt://[broker]\" holds no IPv6 address between [ and ]";
    QTest::newRow("empty user") << "mqtt://@broker"
                                << "--mqtt: the user name in \"mqtt://@broker\" is empty or not "
                                   "percent-encoded";
    QTest::newRow("wildcard in the prefix")
        << "mqtt://broker/halle/+"
        << "--mqtt: the topic prefix in \"mqtt://broker/halle/+\" holds a wildcard, + or #, which "
           "no topic published to may hold";
    QTest::newRow("wildcard percent-encoded")
        << "mqtt://broker/halle%23"
        << "--mqtt: the topic prefix in \"mqtt://broker/halle%23\" holds a wildcard, + or #, "
           "which no topic published to may hold";
    QTest::newRow("prefix not UTF-8")
        << "mqtt://broker/%FF"
        << "--mqtt: the topic prefix in \"mqtt://broker/%FF\" is not percent-encoded UTF-8";
    QTest::newRow("a lone percent sign")
        << "mqtt://broker/50%"
        << "--mqtt: the topic prefix in \"mqtt://broker/50%\" is not "
           "percent-encoded UTF-8";
    QTest::newRow("a control character, escaped")
        << "mqtt://broker\n"
        << "--mqtt: the host in \"mqtt://broker\\n\" holds characters that no host name holds";
    QTest::newRow("a blank in the host")
        << "mqtt://my broker"
        << "--mqtt: the host in \"mqtt://my broker\" holds characters that no host name holds";
    // Not shown again in the line, which would put it into a log.
    QTest::newRow("a password")
        << "mqtt://bench:geheim@broker"
        << "--mqtt: a password in the URL is seen by every user of the machine; give it in a file "
           "with --mqtt-password-file";
    QTest::newRow("a password with an empty user")
        << "mqtts://:geheim@broker/werkstatt"
        << "--mqtt: a password in the URL is seen by every user of the machine; give it in a file "
           "with --mqtt-password-file";
}

void TestBrokerAddress::refusesWithOneLine()
{
    QFETCH(QString, url);
    QFETCH(QString, error);

    const std::variant<BrokerAddress, std::string> read = brokerAddress(url.toStdString());

    QVERIFY(std::holds_alternative<std::string>(read));
    QCOMPARE(QString::fromStdString(std::get<std::string>(read)), error);
}

QTEST_APPLESS_MAIN(TestBrokerAddress)

#include "tst_broker_address.moc"
