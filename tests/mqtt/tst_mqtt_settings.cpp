// The settings --mqtt and its options give: the bench's name, the CA file, and the password from
// its file or systemd's credentials, each refused with one line where it cannot be used.
#include "mqtt/mqtt_settings.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString NoPassword = QStringLiteral("(no password)");

// A file in folder with these bytes, or with "fifo" a FIFO that no one writes to.
QByteArray placed(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QByteArray path = folder.filePath(name).toLocal8Bit();
    if (bytes == "fifo") {
        ::mkfifo(path.constData(), 0600);
    } else {
        QFile file(QString::fromLocal8Bit(path));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    return path;
}

} // namespace

class TestMqttSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void namesTheBench_data();
    void namesTheBench();
    void takesTheCaFile_data();
    void takesTheCaFile();
    void readsThePassword_data();
    void readsThePassword();

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestMqttSettings::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    qunsetenv("CREDENTIALS_DIRECTORY");
}

void TestMqttSettings::namesTheBench_data()
{
    QTest::addColumn<QString>("name"); // empty: not given
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");

    const QString host = QSysInfo::machineHostName().section(u'.', 0, 0);
    QTest::newRow("the host name") << "" << host << "";
    QTest::newRow("given") << "halle2-bench_7"
                           << "halle2-bench_7"
                           << "";
    const QString refused = "--mqtt-name takes letters, digits, - and _, which topics and Home "
                            "Assistant's ids take, not ";
    QTest::newRow("a level of its own") << "halle/2"
                                        << "" << refused + "\"halle/2\"";
    QTest::newRow("a wildcard") << "bench+"
                                << "" << refused + "\"bench+\"";
    QTest::newRow("a blank") << "bench 1"
                             << "" << refused + "\"bench 1\"";
    QTest::newRow("a letter beyond ASCII") << "Pr\u00fcfstand"
                                           << "" << refused + "\"Pr\u00fcfstand\"";
}

void TestMqttSettings::namesTheBench()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    MqttOptions options{"mqtt://broker"};
    if (!name.isEmpty())
        options.name = name;

    const std::variant<MqttSettings, std::string> settings = mqttSettings(options);

    if (!error.isEmpty()) {
        QCOMPARE(QString::fromStdString(std::get<std::string>(settings)), error);
        return;
    }
    QCOMPARE(QString::fromStdString(std::get<MqttSettings>(settings).name), expected);
}

void TestMqttSettings::takesTheCaFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("contents"); // empty: no such file
    QTest::addColumn<QString>("error");

    QTest::newRow("with mqtts") << "mqtts://broker" << QByteArray("-----BEGIN CERTIFICATE-----")
                                << "";
    QTest::newRow("with mqtt") << "mqtt://broker" << QByteArray("-----BEGIN CERTIFICATE-----")
                               << "--mqtt-ca checks the certificate of an mqtts:// broker, and "
                                  "\"mqtt://broker\" is without TLS";
    QTest::newRow("missing") << "mqtts://broker" << QByteArray()
                             << "cannot read the CA file \"%1\": No such file or directory";
    // Opened without waiting for a writer, and refused.
    QTest::newRow("a FIFO") << "mqtts://broker" << QByteArray("fifo")
                            << "cannot read the CA file \"%1\": it is no regular file";
}

void TestMqttSettings::takesTheCaFile()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);
    const QByteArray path = contents.isEmpty() ? folder_->filePath("ca.pem").toLocal8Bit()
                                               : placed(*folder_, "ca.pem", contents);

    const std::variant<MqttSettings, std::string> settings =
        mqttSettings({url, std::nullopt, path});

    if (!error.isEmpty()) {
        QCOMPARE(QString::fromStdString(std::get<std::string>(settings)),
                 QString(error).replace("%1", QString::fromLocal8Bit(path)));
        return;
    }
    QCOMPARE(std::get<MqttSettings>(settings).caFile, path.toStdString());
}

void TestMqttSettings::readsThePassword_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("file");       // for --mqtt-password-file; empty: not given
    QTest::addColumn<QByteArray>("credential"); // in $CREDENTIALS_DIRECTORY; empty: none there
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");

    const QString user = "mqtt://bench@broker";
    QTest::newRow("none") << user << QByteArray() << QByteArray() << NoPassword << "";
    QTest::newRow("a line") << user << QByteArray("geheim\n") << QByteArray() << "geheim"
                            << "";
    QTest::newRow("without a line end") << user << QByteArray("geheim") << QByteArray() << "geheim"
                                        << "";
    QTest::newRow("with CR LF") << user << QByteArray("geheim\r\n") << QByteArray() << "geheim"
                                << "";
    QTest::newRow("the first of two lines")
        << user << QByteArray("geheim\nnoch was\n") << QByteArray() << "geheim"
        << "";
    QTest::newRow("blanks belong to it")
        << user << QByteArray(" geh eim \n") << QByteArray() << " geh eim "
        << "";
    QTest::newRow("systemd's credential")
        << user << QByteArray() << QByteArray("aus systemd\n") << "aus systemd"
        << "";
    QTest::newRow("the option before the credential")
        << user << QByteArray("geheim\n") << QByteArray("aus systemd\n") << "geheim"
        << "";
    QTest::newRow("without a user")
        << "mqtt://broker" << QByteArray("geheim\n") << QByteArray() << ""
        << "a password (from \"%1\") goes with a user name, and the URL names none: "
           "mqtt://user@host";
    QTest::newRow("a credential without a user")
        << "mqtt://broker" << QByteArray() << QByteArray("aus systemd\n") << ""
        << "a password (from \"%2\") goes with a user name, and the URL names none: "
           "mqtt://user@host";
    QTest::newRow("a FIFO") << user << QByteArray("fifo") << QByteArray() << ""
                            << "cannot read the password file \"%1\": it is no regular file";
}

void TestMqttSettings::readsThePassword()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, credential);
    QFETCH(QString, password);
    QFETCH(QString, error);
    MqttOptions options{url};
    if (!file.isEmpty())
        options.passwordFile = placed(*folder_, "password", file);
    QTemporaryDir credentials;
    // systemd sets the variable whenever a unit has credentials, this one or others.
    qputenv("CREDENTIALS_DIRECTORY", credentials.path().toLocal8Bit());
    if (!credential.isEmpty())
        placed(credentials, "mqtt-password", credential);

    const std::variant<MqttSettings, std::string> settings = mqttSettings(options);

    if (!error.isEmpty()) {
        QCOMPARE(QString::fromStdString(std::get<std::string>(settings)),
                 QString(error)
                     .replace("%1", folder_->filePath("password"))
                     .replace("%2", credentials.filePath("mqtt-password")));
        return;
    }
    const std::optional<std::string> read = std::get<MqttSettings>(settings).password;
    QCOMPARE(read ? QString::fromStdString(*read) : NoPassword, password);
}

QTEST_APPLESS_MAIN(TestMqttSettings)

#include "tst_mqtt_settings.moc"
