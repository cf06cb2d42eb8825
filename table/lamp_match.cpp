#include "table/lamp_match.h"

#include "table/lamp_table.h"

std::string portValueText(int portValue)
{
    return std::to_string(portValue);
}

LampSet lampsLitFor(const LampTable &table, int portValue)
{
    const std::string text = portValueText(portValue);
    LampSet lit;
    for (const LampRow &row : table.dataRows()) {
        if (row.value != text)
            continue;
        for (const char c : row.lamps) {
            if (c == '\0')
                break;
            if (c >= '1' && c <= char('0' + LampCount))
                lit.set(std::size_t(c - '1'));
        }
    }
    return lit;
}
