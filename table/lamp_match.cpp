#include "table/lamp_match.h"

#include "table/lamp_table.h"

std::string portValueText(int portValue)
{
    return std::to_string(portValue);
}

namespace {

// The lamps a lamp cell names; a NUL ends it.
LampSet lampsNamedIn(const std::string &lamps)
{
    LampSet named;
    for (const char c : lamps) {
        if (c == '\0')
            break;
        if (c >= '1' && c <= char('0' + LampCount))
            named.set(std::size_t(c - '1'));
    }
    return named;
}

} // namespace

LampSet lampsLitFor(const LampTable &table, int portValue)
{
    const std::string text = portValueText(portValue);
    LampSet lit;
    for (const LampRow &row : table.dataRows()) {
        if (row.value == text)
            lit |= lampsNamedIn(row.lamps);
    }
    return lit;
}

bool isPortValueText(std::string_view text)
{
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0'))
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

std::vector<int> rowsLighting(const LampTable &table, std::size_t lamp)
{
    std::vector<int> rows;
    int number = 1;
    for (const LampRow &row : table.dataRows()) {
        if (isPortValueText(row.value) && lampsNamedIn(row.lamps).test(lamp))
            rows.push_back(number);
        ++number;
    }
    return rows;
}
