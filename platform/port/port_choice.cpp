#include "port_choice.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr unsigned long kLpt1Base = 0x378;

std::optional<unsigned long> parseAddress(const std::string &text)
{
    // Hexadecimal with 0x, else decimal: 0888 is not read as octal.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.front() == '-' || digits.front() == '+')
        return std::nullopt;
    char *end = nullptr;
    const unsigned long address = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (*end != '\0')
        return std::nullopt;
    return address;
}

std::optional<ParportStatus> firstWhere(const std::vector<ParportStatus> &ports, auto matches)
{
    const auto found = std::find_if(ports.begin(), ports.end(), matches);
    return found == ports.end() ? std::nullopt : std::optional(*found);
}

} // namespace

std::optional<ParportStatus> defaultParport(const std::vector<ParportStatus> &ports)
{
    if (auto lpt1 =
            firstWhere(ports, [](const ParportStatus &port) { return port.base == kLpt1Base; }))
        return lpt1;
    return ports.empty() ? std::nullopt : std::optional(ports.front());
}

std::optional<ParportStatus> findParport(const std::vector<ParportStatus> &ports,
                                         const std::string &wanted)
{
    const std::optional<unsigned long> address = parseAddress(wanted);
    return firstWhere(ports, [&](const ParportStatus &port) {
        return port.name == wanted || port.deviceFile == wanted ||
               (address && port.base == *address);
    });
}
