#pragma once

#include "table/table_file_format.h"

class LampTable;

// Opened under this relative name in the working directory, for the load and every save.
inline constexpr char TableFileName[] = "werte.dat";

// Both take the name as bytes, report failure as false and name no cause; the caller shows
// its message. The save keeps the old table whole until the new one is (see rewriteFile).
bool loadTableFile(const char *fileName, LampTable &table);
bool saveTableFile(const char *fileName, const LampTable &table);

// Whether something stands under the name, so that a failed load was not of a missing file.
bool tableFileExists(const char *fileName);
