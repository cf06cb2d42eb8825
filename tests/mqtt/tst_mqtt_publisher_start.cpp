// The publisher's start against a real broker, Debian's mosquitto on 127.0.0.1: TLS with a CA
// made here by openssl, user and password from a file, what refuses the start with one line,
// the last will of a bench that is killed, and a password that shows nowhere.
#include "mqtt/mqtt_publisher.h"

#include "tests/support/mosquitto_broker.h"
#include "tests/support/mqtt_subscriber.h"
#include "tests/support/signal_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

#include <netdb.h>
#include <signal.h>

namespace {

const QString State = QStringLiteral("portlampen/bench1/state");
const QString Availability = QStringLiteral("portlampen/bench1/availability");
const QByteArray Password = "Kabel-7-Sch\xc3\xbctz";

bool run(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A CA and a server certificate it signed, each an EC key's, in folder: name.crt, name.key.
bool makeCertificate(const QString &folder, const QString &name, const QString &signer,
                     const QString &subjectAltName)
{
    const QStringList key{"-newkey",    "ec",      "-pkeyopt",    "ec_paramgen_curve:prime256v1",
                          "-nodes",     "-keyout", name + ".key", "-subj",
                          "/CN=" + name};
    if (signer.isEmpty())
        return run("openssl",
                   QStringList{"req", "-x509", "-days", "2", "-out", name + ".crt"} + key, folder);
    QFile extensions(QDir(folder).filePath(name + ".ext"));
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=" + subjectAltName.toUtf8() + '\n');
    extensions.close();
    return run("openssl", QStringList{"req", "-out", name + ".csr"} + key, folder) &&
           run("openssl",
               {"x509", "-req", "-in", name + ".csr", "-CA", signer + ".crt", "-CAkey",
                signer + ".key", "-CAcreateserial", "-days", "2", "-out", name + ".crt", "-extfile",
                name + ".ext"},
               folder);
}

QStringList linesOf(const std::ostringstream &said)
{
    return QString::fromStdString(said.str()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestMqttPublisherStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void publishesOverTls();
    void refusedWithOneLine_data();
    void refusedWithOneLine();
    void refusedLaterOnlyWarns();
    void lastWillWhenKilled();
    void passwordShowsNowhere_data();
    void passwordShowsNowhere();

private:
    // A broker with a plain listener for the test's subscriber and, unless certificate is empty,
    // a TLS listener with that server certificate; with users, only bench and watcher let in.
    std::unique_ptr<MosquittoBroker> broker(const QString &certificate, bool users = false);
    QString path(const QString &name) const { return certificates_.filePath(name); }

    QTemporaryDir certificates_;
};

void TestMqttPublisherStart::initTestCase()
{
    const QString folder = certificates_.path();
    QVERIFY(makeCertificate(folder, "ca", {}, {}));
    QVERIFY(makeCertificate(folder, "other-ca", {}, {}));
    QVERIFY(makeCertificate(folder, "server", "ca", "IP:127.0.0.1"));
    QVERIFY(makeCertificate(folder, "elsewhere", "ca", "DNS:elsewhere.example"));
    QFile notACertificate(path("not-a-certificate.crt"));
    QVERIFY(notACertificate.open(QIODevice::WriteOnly));
    notACertificate.write("Zertifikat\n");
    QVERIFY(writeBrokerPasswords(path("passwords"), Password));
}

std::unique_ptr<MosquittoBroker> TestMqttPublisherStart::broker(const QString &certificate,
                                                                bool users)
{
    QStringList config{users ? "allow_anonymous false\npassword_file " + path("passwords")
                             : QStringLiteral("allow_anonymous true")};
    if (!certificate.isEmpty())
        config << "listener %TLSPORT 127.0.0.1"
               << "certfile " + path(certificate + ".crt")
               << "keyfile " + path(certificate + ".key");
    auto started = std::make_unique<MosquittoBroker>(config);
    return started->start() ? std::move(started) : nullptr;
}

void TestMqttPublisherStart::publishesOverTls()
{
    const std::unique_ptr<MosquittoBroker> tls = broker("server");
    QVERIFY(tls);
    std::ostringstream said;
    MqttOptions options{QStringLiteral("mqtts://127.0.0.1:%1").arg(tls->tlsPort()), "bench1"};
    options.caFile = path("ca.crt").toLocal8Bit();

    const std::unique_ptr<MqttPublisher> publisher = MqttPublisher::open(options, said);

    QVERIFY2(publisher, said.str().c_str());
    publisher->start();
    const std::string line = "2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1,13\n";
    publisher->publish({std::string_view(line).substr(0, 29), 120, LampSet("00101"), line});
    MqttSubscriber watching(tls->port());
    QTRY_VERIFY(watching.latest(State));
    QCOMPARE(linesOf(said),
             QStringList{QStringLiteral("portlampen: publishing to the MQTT broker at "
                                        "mqtts://127.0.0.1:%1 under portlampen/bench1/")
                             .arg(tls->tlsPort())});
}

void TestMqttPublisherStart::refusedWithOneLine_data()
{
    QTest::addColumn<QString>("certificate"); // the broker's, for a TLS listener; empty: none
    QTest::addColumn<bool>("users");
    QTest::addColumn<QString>("url");         // %1 the plain port, %2 the TLS port
    QTest::addColumn<QString>("ca");          // empty: the system's
    QTest::addColumn<QByteArray>("password"); // the file's; empty: none
    QTest::addColumn<QString>("line");

    QTest::newRow("a bad URL") << "" << false << "mqtt//127.0.0.1:%1"
                               << "" << QByteArray()
                               << "--mqtt takes mqtt://[user@]host[:port][/prefix] or "
                                  "mqtts://..., not \"mqtt//127.0.0.1:%1\"";
    QTest::newRow("an unknown host")
        << "" << false << "mqtt://nohost.invalid:%1"
        << "" << QByteArray()
        << "cannot publish to the MQTT broker at mqtt://nohost.invalid:%1: the host "
           "\"nohost.invalid\" is unknown";
    QTest::newRow("a wrong password")
        << "" << true << "mqtt://bench@127.0.0.1:%1"
        << "" << QByteArray("falsch\n")
        << "cannot publish to the MQTT broker at mqtt://bench@127.0.0.1:%1: it refused the user "
           "and password as not authorised";
    QTest::newRow("no password") << "" << true << "mqtt://bench@127.0.0.1:%1"
                                 << "" << QByteArray()
                                 << "cannot publish to the MQTT broker at "
                                    "mqtt://bench@127.0.0.1:%1: it refused the user and password "
                                    "as not authorised";
    QTest::newRow("no user") << "" << true << "mqtt://127.0.0.1:%1"
                             << "" << QByteArray()
                             << "cannot publish to the MQTT broker at mqtt://127.0.0.1:%1: it "
                                "refused the connection as not authorised, and the URL names no "
                                "user (mqtt://user@host)";
    const QString tls = "cannot publish to the MQTT broker at mqtts://127.0.0.1:%2: TLS failed: ";
    QTest::newRow("a certificate of another CA")
        << "server" << false << "mqtts://127.0.0.1:%2"
        << "other-ca.crt" << QByteArray()
        << tls + "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed";
    QTest::newRow("a certificate for another host")
        << "elsewhere" << false << "mqtts://127.0.0.1:%2"
        << "ca.crt" << QByteArray() << tls + "Error: host name verification failed.";
    QTest::newRow("a CA the system does not know")
        << "server" << false << "mqtts://127.0.0.1:%2"
        << "" << QByteArray()
        << tls + "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed";
    QTest::newRow("a CA file of no certificate")
        << "server" << false << "mqtts://127.0.0.1:%2"
        << "not-a-certificate.crt" << QByteArray()
        << tls + "Error: Unable to load CA certificates, check cafile \"%3\".";
}

void TestMqttPublisherStart::refusedWithOneLine()
{
    QFETCH(QString, certificate);
    QFETCH(bool, users);
    QFETCH(QString, url);
    QFETCH(QString, ca);
    QFETCH(QByteArray, password);
    QFETCH(QString, line);
    if (url.contains("nohost.invalid")) {
        addrinfo *found = nullptr;
        const int lookedUp = ::getaddrinfo("nohost.invalid", nullptr, nullptr, &found);
        if (lookedUp != EAI_NONAME)
            QSKIP("this machine's resolver cannot tell that nohost.invalid does not exist");
    }
    const std::unique_ptr<MosquittoBroker> started = broker(certificate, users);
    QVERIFY(started);
    const auto ports = [&](QString text) {
        return text.replace("%1", QString::number(started->port()))
            .replace("%2", QString::number(started->tlsPort()))
            .replace("%3", path(ca));
    };
    MqttOptions options{ports(url), "bench1"};
    if (!ca.isEmpty())
        options.caFile = path(ca).toLocal8Bit();
    QTemporaryDir folder;
    if (!password.isEmpty()) {
        QFile file(folder.filePath("password"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(password);
        options.passwordFile = file.fileName().toLocal8Bit();
    }
    std::ostringstream said;

    const std::unique_ptr<MqttPublisher> publisher = MqttPublisher::open(options, said);

    QVERIFY(!publisher);
    QCOMPARE(linesOf(said), QStringList{"portlampen: " + ports(line)});
}

// The broker comes back with another password for the bench: one line says so, however often
// it refuses, and the bench goes on trying.
void TestMqttPublisherStart::refusedLaterOnlyWarns()
{
    QTemporaryDir folder;
    const QString passwords = folder.filePath("passwords");
    QVERIFY(run("mosquitto_passwd", {"-c", "-b", passwords, "bench", "erst"}, folder.path()));
    MosquittoBroker started({"allow_anonymous false", "password_file " + passwords});
    QVERIFY(started.start());
    QFile password(folder.filePath("password"));
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("erst\n");
    password.close();
    MqttOptions options{QStringLiteral("mqtt://bench@127.0.0.1:%1").arg(started.port()), "bench1"};
    options.passwordFile = password.fileName().toLocal8Bit();
    std::ostringstream said;
    const std::unique_ptr<MqttPublisher> publisher = MqttPublisher::open(options, said);
    QVERIFY(publisher);
    publisher->start();

    started.stop();
    QVERIFY(run("mosquitto_passwd", {"-b", passwords, "bench", "dann"}, folder.path()));
    QVERIFY(started.start());

    const QString broker =
        QStringLiteral("the MQTT broker at mqtt://bench@127.0.0.1:%1").arg(started.port());
    const QString refused = "it refused the user and password as not authorised";
    // Refused twice by the broker's own account.
    QTRY_VERIFY_WITH_TIMEOUT(started.log().count("not authorised") >= 2, 10'000);
    QCOMPARE(linesOf(said).mid(1),
             (QStringList{"portlampen: lost " + broker +
                              " (the connection was lost); trying again, and keeping the latest "
                              "10000 lines for it",
                          "portlampen: still cannot publish to " + broker + ": " + refused +
                              "; trying again, and keeping the latest 10000 lines for it"}));
}

void TestMqttPublisherStart::lastWillWhenKilled()
{
    const std::unique_ptr<MosquittoBroker> started = broker({});
    QVERIFY(started);
    MqttSubscriber watching(started->port());
    QVERIFY(watching.caughtUp());
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(PORTLAMPEN_PUBLISHING_BENCH,
                {"--mqtt", QStringLiteral("mqtt://127.0.0.1:%1").arg(started->port()),
                 "--mqtt-name", "bench1"});
    QTRY_VERIFY(watching.latest(State));
    QCOMPARE(watching.latest(Availability)->payload, "online");

    QVERIFY(signalProcess(bench, SIGKILL));
    QVERIFY(bench.waitForFinished());

    QTRY_COMPARE(watching.latest(Availability)->payload, "offline");
}

void TestMqttPublisherStart::passwordShowsNowhere_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("the right one") << Password << 0;
    QTest::newRow("a wrong one") << QByteArray("Falsch-8-Geheim") << 2;
}

// In no argument of the bench's, nothing it says, nothing it publishes, nothing the broker logs.
void TestMqttPublisherStart::passwordShowsNowhere()
{
    QFETCH(QByteArray, password);
    QFETCH(int, exitCode);
    const std::unique_ptr<MosquittoBroker> started = broker({}, true);
    QVERIFY(started);
    MqttSubscriber watching(started->port(), "watcher", "zuschauen");
    QVERIFY(watching.caughtUp());
    QTemporaryDir folder;
    QFile file(folder.filePath("password"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(password + '\n');
    file.close();
    QProcess bench;
    bench.start(PORTLAMPEN_PUBLISHING_BENCH,
                {"--mqtt", QStringLiteral("mqtt://bench@127.0.0.1:%1").arg(started->port()),
                 "--mqtt-name", "bench1", "--mqtt-password-file", file.fileName()});
    QVERIFY(bench.waitForStarted());
    if (exitCode == 0) {
        QTRY_VERIFY(watching.latest(State));
        QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(bench.processId()));
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        QVERIFY(!arguments.readAll().contains(password));
    }
    bench.closeWriteChannel();
    QVERIFY(bench.waitForFinished());

    QCOMPARE(bench.exitCode(), exitCode);
    const QByteArray standardError = bench.readAllStandardError();
    QCOMPARE(standardError.count('\n'), 1);
    QVERIFY2(!standardError.contains(password), standardError.constData());
    QVERIFY(!started->log().isEmpty());
    QVERIFY(!started->log().contains(password));
    for (const MqttSubscriber::Received &message : watching.received())
        QVERIFY(!message.payload.contains(password));
}

QTEST_MAIN(TestMqttPublisherStart)

#include "tst_mqtt_publisher_start.moc"
