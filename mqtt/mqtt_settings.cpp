#include "mqtt/mqtt_settings.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_descriptor.h"
#include "platform/file/quoted_file_name.h"

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One level of a topic and a part of Home Assistant's ids, which take no other characters.
bool isBenchName(const std::string &name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// A regular file's bytes, or none with why not. Never waits: a FIFO is refused, not read.
std::optional<std::string> fileBytes(const std::string &name, const char *what, std::string &why)
{
    const FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    const int openError = errno;
    std::string bytes;
    if (file && readWholeFile(file.get(), bytes))
        return bytes;
    why = std::string("cannot read the ") + what + ' ' + quotedFileName(name) + ": " +
          (file ? "it is no regular file" : std::strerror(openError));
    return std::nullopt;
}

// Up to the end of the first line, as "echo secret > file" writes it.
std::string firstLine(const std::string &bytes)
{
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

} // namespace

std::variant<MqttSettings, std::string> mqttSettings(const MqttOptions &options)
{
    std::variant<BrokerAddress, std::string> address = brokerAddress(options.url.toStdString());
    if (const std::string *error = std::get_if<std::string>(&address))
        return *error;
    MqttSettings settings;
    settings.broker = std::get<BrokerAddress>(address);
    settings.discovery = options.discovery;

    if (options.name) {
        settings.name = options.name->toStdString();
        if (!isBenchName(settings.name))
            return "--mqtt-name takes letters, digits, - and _, which topics and Home Assistant's "
                   "ids take, not " +
                   quotedFileName(settings.name);
    } else {
        const std::string host = QSysInfo::machineHostName().toStdString();
        settings.name = host.substr(0, host.find('.'));
        if (!isBenchName(settings.name))
            return "the host name " + quotedFileName(host) +
                   " cannot name the bench in MQTT topics; give one with --mqtt-name";
    }

    if (options.caFile) {
        settings.caFile = options.caFile->toStdString();
        if (!settings.broker.tls)
            return "--mqtt-ca checks the certificate of an mqtts:// broker, and " +
                   quotedFileName(options.url.toStdString()) + " is without TLS";
        if (std::string why; !fileBytes(*settings.caFile, "CA file", why))
            return why;
    }

    std::optional<std::string> passwordFile;
    if (options.passwordFile) {
        passwordFile = options.passwordFile->toStdString();
    } else if (const char *credentials = std::getenv("CREDENTIALS_DIRECTORY");
               credentials && *credentials) {
        const std::string credential = std::string(credentials) + "/mqtt-password";
        if (::access(credential.c_str(), F_OK) == 0)
            passwordFile = credential;
    }
    if (passwordFile) {
        std::string why;
        const std::optional<std::string> bytes = fileBytes(*passwordFile, "password file", why);
        if (!bytes)
            return why;
        if (!settings.broker.user)
            return "a password (from " + quotedFileName(*passwordFile) +
                   ") goes with a user name, and the URL names none: mqtt://user@host";
        settings.password = firstLine(*bytes);
    }
    return settings;
}
