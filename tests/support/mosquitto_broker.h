#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Debian's mosquitto, started by a test on 127.0.0.1 on a free port with a config file of its
// own in a folder of its own: no persistence (a restart forgets what was retained), its log in a
// file.
class MosquittoBroker
{
public:
    // More lines for the config, after the plain listener on port(): a password_file, a listener
    // with its certificates on tlsPort(), written %TLSPORT.
    explicit MosquittoBroker(const QStringList &moreConfig = {});
    ~MosquittoBroker();

    // Starts it, or again on the same ports, and waits until it takes connections.
    bool start();
    // SIGTERM, and waits until it has ended.
    void stop();

    int port() const { return port_; }
    int tlsPort() const { return tlsPort_; }
    QByteArray log() const;

private:
    QTemporaryDir folder_;
    int port_;
    int tlsPort_;
    QProcess process_;
};

// A port on 127.0.0.1 that nothing listens on now.
int freePort();

// A password_file for the broker, made by mosquitto_passwd: user bench with benchPassword, and
// watcher with "zuschauen" for a subscriber of the test's.
bool writeBrokerPasswords(const QString &file, const QByteArray &benchPassword);
