#pragma once

#include "vocabulary/lamp_set.h"

#include <string>
#include <string_view>
#include <vector>

class LampTable;

// The text form of a port value, as shown and as value cells must hold it to match:
// decimal, no sign, no blanks, no leading zeros.
std::string portValueText(int portValue);

// The lamps that the table lights for a port value: those named by the digits 1 to 5 in the
// lamp cells of every row whose value cell is exactly the value's text form. A NUL ends a
// lamp cell.
LampSet lampsLitFor(const LampTable &table, int portValue);

// Whether a value cell can match at all: the text form of a port value, 0 to 255.
bool isPortValueText(std::string_view text);

// The rows, numbered as in the grid from 1, that light lamp `lamp` (0 for lamp 1) for some port
// value: their value cell is a port value's text form and their lamp cell names the lamp.
std::vector<int> rowsLighting(const LampTable &table, std::size_t lamp);
