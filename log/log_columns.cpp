#include "log/log_columns.h"

#include <array>
#include <cctype>

std::string pinColumnName(const StatusPin &pin)
{
    std::string name = "pin" + std::to_string(pin.pin) + '_';
    for (const char *c = pin.signal; *c; ++c)
        name += *c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}

std::string_view pinColumns(std::uint8_t value)
{
    using Columns = std::array<char, PinColumnsLength>;
    static const std::array<Columns, 256> columns = [] {
        std::array<Columns, 256> made;
        for (int byte = 0; byte < 256; ++byte) {
            for (std::size_t n = 0; n < StatusPins.size(); ++n) {
                made[std::size_t(byte)][2 * n] = char('0' + pinLevel(byte, StatusPins[n]));
                made[std::size_t(byte)][2 * n + 1] = ',';
            }
        }
        return made;
    }();
    return {columns[value].data(), PinColumnsLength};
}
