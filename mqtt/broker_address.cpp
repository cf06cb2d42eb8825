#include "mqtt/broker_address.h"

#include "platform/file/quoted_file_name.h"

#include <mosquitto.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

const std::string Form = "mqtt://[user@]host[:port][/prefix] or mqtts://...";

// "%2F" and the like as their bytes; none where a percent sign is not followed by two hex
// digits.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            decoded += text[at];
            continue;
        }
        unsigned byte = 0;
        const char *digits = text.data() + at + 1;
        if (at + 2 >= text.size() ||
            std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2)
            return std::nullopt;
        decoded += char(byte);
        at += 2;
    }
    return decoded;
}

bool startsWithCaseless(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(),
                      [](char lower, char c) { return std::tolower((unsigned char)c) == lower; });
}

} // namespace

std::string shownAddress(const BrokerAddress &address)
{
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return std::string(address.tls ? "mqtts://" : "mqtt://") +
           (address.user ? *address.user + '@' : std::string()) +
           (ipv6 ? '[' + address.host + ']' : address.host) + ':' + std::to_string(address.port) +
           (address.prefix == BrokerAddress().prefix ? std::string() : '/' + address.prefix);
}

std::variant<BrokerAddress, std::string> brokerAddress(std::string_view url)
{
    BrokerAddress address;
    const std::string quoted = quotedFileName(url);
    std::string_view rest;
    if (startsWithCaseless(url, "mqtts://")) {
        address.tls = true;
        address.port = BrokerAddress::MqttsPort;
        rest = url.substr(8);
    } else if (startsWithCaseless(url, "mqtt://")) {
        rest = url.substr(7);
    } else {
        return "--mqtt takes " + Form + ", not " + quoted;
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash + 1);

    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        // Not quoted back: the line would show the password again.
        if (user.find(':') != std::string_view::npos)
            return "--mqtt: a password in the URL is seen by every user of the machine; give it "
                   "in a file with --mqtt-password-file";
        address.user = percentDecoded(user);
        if (!address.user || address.user->empty())
            return "--mqtt: the user name in " + quoted + " is empty or not percent-encoded";
        authority.remove_prefix(at + 1);
    }

    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        in6_addr ipv6;
        address.host = std::string(authority.substr(1, close - 1));
        if (close == std::string_view::npos ||
            inet_pton(AF_INET6, address.host.c_str(), &ipv6) != 1)
            return "--mqtt: " + quoted + " holds no IPv6 address between [ and ]";
        authority.remove_prefix(close + 1);
        if (!authority.empty() && !authority.starts_with(':'))
            return "--mqtt takes " + Form + ", not " + quoted;
        port = authority.substr(std::min<std::size_t>(1, authority.size()));
    } else {
        const std::size_t colon = authority.find(':');
        address.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            port = authority.substr(colon + 1);
    }
    if (address.host.empty())
        return "--mqtt: " + quoted + " names no host";
    if (!std::all_of(address.host.begin(), address.host.end(), [](char c) {
            return std::isalnum((unsigned char)c) || c == '.' || c == '-' || c == '_' || c == ':';
        }))
        return "--mqtt: the host in " + quoted + " holds characters that no host name holds";
    if (authority.find(':') != std::string_view::npos) {
        const auto [end, error] =
            std::from_chars(port.data(), port.data() + port.size(), address.port);
        if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
            address.port < 1 || address.port > 65535)
            return "--mqtt: the port in " + quoted + " is no number from 1 to 65535";
    }

    const std::string_view prefix = path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
    if (!prefix.empty()) {
        const std::optional<std::string> decoded = percentDecoded(prefix);
        if (!decoded || mosquitto_validate_utf8(decoded->data(), int(decoded->size())) != 0)
            return "--mqtt: the topic prefix in " + quoted + " is not percent-encoded UTF-8";
        if (mosquitto_pub_topic_check2(decoded->data(), decoded->size()) != MOSQ_ERR_SUCCESS)
            return "--mqtt: the topic prefix in " + quoted +
                   " holds a wildcard, + or #, which no topic published to may hold";
        address.prefix = *decoded;
    }
    return address;
}
