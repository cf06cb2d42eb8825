#pragma once

#include "table/lamp_table.h"

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// Rows as a large table might hold them: values 0 to 300, so some never match a port byte,
// and lamp cells of 0 to 5 random digits. The same seed gives the same table every run.
inline std::vector<LampRow> randomRows(std::size_t count, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 300);
    std::uniform_int_distribution<int> length(0, 5);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<LampRow> rows(count);
    for (LampRow &row : rows) {
        row.value = std::to_string(value(random));
        for (int n = length(random); n > 0; --n)
            row.lamps += char('0' + digit(random));
    }
    return rows;
}

// Port bytes to look up, one per call, so no call repeats the one before.
inline std::vector<int> randomPortValues(std::size_t count, unsigned seed = 2)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 255);
    std::vector<int> values(count);
    for (int &v : values)
        v = value(random);
    return values;
}
