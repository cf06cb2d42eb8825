#include "tests/support/mosquitto_broker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool takesConnections(int port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

} // namespace

int freePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

MosquittoBroker::MosquittoBroker(const QStringList &moreConfig)
    : port_(freePort()), tlsPort_(freePort())
{
    const QDir folder(folder_.path());
    // As root, mosquitto would become user mosquitto, who may not read the test's folder.
    const passwd *user = ::getpwuid(::geteuid());
    QFile config(folder.filePath("mosquitto.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("user %1\n"
                                "persistence false\n"
                                "log_dest file %2\n"
                                "log_type all\n"
                                "listener %3 127.0.0.1\n")
                     .arg(QString::fromLocal8Bit(user->pw_name), folder.filePath("mosquitto.log"),
                          QString::number(port_))
                     .toUtf8());
    for (const QString &line : moreConfig)
        config.write(QString(line).replace("%TLSPORT", QString::number(tlsPort_)).toUtf8() + '\n');
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    // A test that crashes must not leave its broker running.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

bool MosquittoBroker::start()
{
    process_.start(QStringLiteral("mosquitto"),
                   {"-c", QDir(folder_.path()).filePath("mosquitto.conf")});
    if (!process_.waitForStarted())
        return false;
    const QDeadlineTimer deadline(5000);
    while (!takesConnections(port_)) {
        if (deadline.hasExpired() || process_.state() != QProcess::Running)
            return false;
        QThread::msleep(10);
    }
    return true;
}

void MosquittoBroker::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    process_.waitForFinished();
}

bool writeBrokerPasswords(const QString &file, const QByteArray &benchPassword)
{
    return QProcess::execute("mosquitto_passwd",
                             {"-c", "-b", file, "bench", QString::fromUtf8(benchPassword)}) == 0 &&
           QProcess::execute("mosquitto_passwd", {"-b", file, "watcher", "zuschauen"}) == 0;
}

QByteArray MosquittoBroker::log() const
{
    QFile file(QDir(folder_.path()).filePath("mosquitto.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
