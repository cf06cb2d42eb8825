// The status line systemctl shows: what it says, with the broker's state after the line's, and
// at most one a second.
#include "no_window/service_status.h"
#include "tests/support/fake_deadline.h"

#include <QtTest>

using namespace std::chrono_literals;

class TestServiceStatus : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void atMostOneASecond();
    void theBrokersStateAfterTheLine();
};

void TestServiceStatus::text_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("status");

    QTest::newRow("a reading") << QByteArray("2026-12-14T10:04:12.123+01:00,120,1,1,1,1,1,13\n")
                               << "Wert 120, Lampen 13, seit 10:04:12";
    QTest::newRow("no lamps") << QByteArray("2026-12-14T23:59:59.999+00:00,0,0,1,0,0,0,\n")
                              << "Wert 0, Lampen aus, seit 23:59:59";
    QTest::newRow("no reading") << QByteArray("2026-12-14T10:00:01.100+01:00,,,,,,,5\n")
                                << "keine Antwort vom Port, Lampen 5, seit 10:00:01";
}

void TestServiceStatus::text()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, status);

    QCOMPARE(QString::fromStdString(serviceStatusText(line.toStdString())), status);
}

void TestServiceStatus::atMostOneASecond()
{
    FakeClock clock;
    QStringList sent;
    ServiceStatus status(
        [&](const std::string &text) { sent.append(QString::fromStdString(text)); },
        std::make_unique<FakeDeadline>(clock));
    const auto line = [](int value) {
        return "2026-12-14T10:04:12.123+01:00," + std::to_string(value) + ",1,1,1,1,1,13\n";
    };

    status.lineLogged(line(1));
    status.lineLogged(line(2));
    status.lineLogged(line(3));
    QCOMPARE(sent, QStringList{"Wert 1, Lampen 13, seit 10:04:12"});
    QCOMPARE(clock.waiting, std::optional<std::chrono::milliseconds>(1s));

    // The second is over: the latest goes, and the next waits a second again.
    clock.expire();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last(), "Wert 3, Lampen 13, seit 10:04:12");
    QCOMPARE(clock.waiting, std::optional<std::chrono::milliseconds>(1s));

    // A quiet second: the next line goes at once.
    clock.expire();
    QVERIFY(!clock.waiting);
    status.lineLogged(line(4));
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.last(), "Wert 4, Lampen 13, seit 10:04:12");
}

// Before the first line the broker's state alone; a change of it is a change of the status,
// under the same pause.
void TestServiceStatus::theBrokersStateAfterTheLine()
{
    FakeClock clock;
    QStringList sent;
    ServiceStatus status(
        [&](const std::string &text) { sent.append(QString::fromStdString(text)); },
        std::make_unique<FakeDeadline>(clock));

    status.brokerChanged("MQTT verbunden");
    status.lineLogged("2026-12-14T10:04:12.123+01:00,120,1,1,1,1,1,13\n");
    QCOMPARE(sent, QStringList{"MQTT verbunden"});
    clock.expire();
    QCOMPARE(sent.last(), "Wert 120, Lampen 13, seit 10:04:12; MQTT verbunden");
    clock.expire();

    status.brokerChanged("MQTT getrennt seit 10:05:00");
    status.lineLogged("2026-12-14T10:05:01.100+01:00,,,,,,,5\n");
    QCOMPARE(sent.last(), "Wert 120, Lampen 13, seit 10:04:12; MQTT getrennt seit 10:05:00");
    clock.expire();
    QCOMPARE(sent.last(),
             "keine Antwort vom Port, Lampen 5, seit 10:05:01; MQTT getrennt seit 10:05:00");
    QCOMPARE(sent.size(), 4);
}

QTEST_GUILESS_MAIN(TestServiceStatus)
#include "tst_service_status.moc"
