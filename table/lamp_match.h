#pragma once

#include "vocabulary/lamp_set.h"

#include <string>

class LampTable;

// The text form of a port value, as shown and as value cells must hold it to match:
// decimal, no sign, no blanks, no leading zeros.
std::string portValueText(int portValue);

// The lamps that the table lights for a port value: those named by the digits 1 to 5 in the
// lamp cells of every row whose value cell is exactly the value's text form. A NUL ends a
// lamp cell.
LampSet lampsLitFor(const LampTable &table, int portValue);
