#include "platform/port/port_choice.h"

#include "vocabulary/lpt1.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

std::optional<unsigned long> parseAddress(const std::string &text)
{
    // Hexadecimal with 0x, else decimal: 0888 is not read as octal. Only digits follow, so no
    // blank, sign or second 0x gets in.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const char *begin = text.data() + (hex ? 2 : 0);
    const char *end = text.data() + text.size();
    unsigned long address = 0;
    const auto [stop, error] = std::from_chars(begin, end, address, hex ? 16 : 10);
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;
    return address;
}

// A path to a device file, such as a link to it or /dev/./parport1, is taken for the file it
// leads to; one that leads nowhere, as without ppdev, for its plain form.
bool leadsTo(const std::string &wanted, const std::string &deviceFile, const ParportSystem &system)
{
    if (wanted.find('/') == std::string::npos)
        return false;
    if (const std::optional<std::string> resolved = system.resolvePath(wanted))
        return *resolved == system.resolvePath(deviceFile).value_or(deviceFile);
    return std::filesystem::path(wanted).lexically_normal() == deviceFile;
}

std::optional<ParallelPort> firstWhere(const std::vector<ParallelPort> &ports, auto matches)
{
    const auto found = std::find_if(ports.begin(), ports.end(), matches);
    return found == ports.end() ? std::nullopt : std::optional(*found);
}

} // namespace

std::optional<ParallelPort> defaultParport(const std::vector<ParallelPort> &ports)
{
    if (auto lpt1 =
            firstWhere(ports, [](const ParallelPort &port) { return port.base == Lpt1Base; }))
        return lpt1;
    return ports.empty() ? std::nullopt : std::optional(ports.front());
}

std::optional<ParallelPort> findParport(const std::vector<ParallelPort> &ports,
                                        const std::string &wanted, const ParportSystem &system)
{
    const std::optional<unsigned long> address = parseAddress(wanted);
    return firstWhere(ports, [&](const ParallelPort &port) {
        return port.name == wanted || port.deviceFile == wanted ||
               leadsTo(wanted, port.deviceFile, system) || (address && port.base == *address);
    });
}
