#pragma once

#include "table/table_file.h"

#include <optional>
#include <string>

// werte.dat may change on disk while the program runs: edited by hand, or saved by another copy
// of the program started in the same folder. Before a copy saves, it looks whether the file
// still holds what this copy last read or wrote there.

// The bytes under the name when they are another version than the one this copy knows; none
// when they are that version, or when no regular file is there to read.
std::optional<std::string> changedOnDisk(const char *fileName, const TableFileVersion &known);

// Keeps bytes beside the file as fileName.other-copy (with -2, -3 … when that is taken), so that
// a save of this copy's table does not lose them; the name, or empty when no copy could be made.
std::string keepBeside(const char *fileName, const std::string &bytes);
