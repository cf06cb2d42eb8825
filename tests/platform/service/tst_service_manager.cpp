/*
 * Binds a socket in the test itself, points NOTIFY_SOCKET at it and checks what the two
 * tellServiceManager functions send there. One test reads both messages back in the order they
 * were sent; the other sets values that name no usable socket and expects nothing to arrive. The
 * variable belongs to the whole process, so cleanup() unsets it after each row; the "unset" row
 * relies on that.
 */
#include "platform/service/service_manager.h"
#include "tests/support/notify_socket.h"

#include <QtTest>

#include <cstdlib>

class TestServiceManager : public QObject
{
    Q_OBJECT

private slots:
    void messagesReachTheSocket_data();
    void messagesReachTheSocket();
    void withoutServiceManagerNothingIsSent_data();
    void withoutServiceManagerNothingIsSent();
    void cleanup() { ::unsetenv("NOTIFY_SOCKET"); }
};

void TestServiceManager::messagesReachTheSocket_data()
{
    QTest::addColumn<bool>("abstract");
    QTest::newRow("a socket file") << false;
    QTest::newRow("an abstract name") << true;
}

void TestServiceManager::messagesReachTheSocket()
{
    QFETCH(bool, abstract);
    NotifySocket socket(abstract);
    QVERIFY(socket.bound());
    ::setenv("NOTIFY_SOCKET", socket.name().constData(), 1);

    tellServiceManagerReady();
    tellServiceManagerStatus("Wert 120, Lampen 13, seit 10:04:12");

    const std::optional<NotifySocket::Message> ready = socket.receive(5000);
    QVERIFY(ready);
    QCOMPARE(ready->text, QByteArray("READY=1"));
    // systemd takes a message only from the service's own process.
    QCOMPARE(ready->sender, ::getpid());
    const std::optional<NotifySocket::Message> status = socket.receive(5000);
    QVERIFY(status);
    QCOMPARE(status->text, QByteArray("STATUS=Wert 120, Lampen 13, seit 10:04:12"));
}

void TestServiceManager::withoutServiceManagerNothingIsSent_data()
{
    QTest::addColumn<QByteArray>("variable");
    // A null array leaves the variable unset, while the empty one below is not null and sets it to
    // "".
    QTest::newRow("unset") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    // Neither a path nor an abstract name: not the socket, whatever else it names.
    QTest::newRow("relative") << QByteArray("notify");
    // Absolute by its first character, but longer than the 108 bytes Linux has for a socket's
    // path.
    QTest::newRow("too long") << QByteArray(200, '/');
}

void TestServiceManager::withoutServiceManagerNothingIsSent()
{
    QFETCH(QByteArray, variable);
    NotifySocket socket(false);
    QVERIFY(socket.bound());
    if (!variable.isNull())
        ::setenv("NOTIFY_SOCKET", variable.constData(), 1);
    // A relative name must not be taken as a socket in the working folder.
    QTemporaryDir folder;
    // The link leads to the live socket, so a name resolved against the working folder would
    // deliver the messages and fail the test.
    QVERIFY(QFile::link(QString::fromLocal8Bit(socket.name()), folder.filePath("notify")));
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // Declared after the folder, so it runs first, also when a check returns early: the process
    // has left the folder before it is removed.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });

    tellServiceManagerReady();
    tellServiceManagerStatus("Wert 7");

    QVERIFY(!socket.receive(200));
}

QTEST_GUILESS_MAIN(TestServiceManager)
#include "tst_service_manager.moc"
