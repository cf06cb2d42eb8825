#pragma once

#include "table/table_file_format.h"

#include <QByteArray>

#include <optional>
#include <string>

class LampTable;

// Opened under this relative name in the working directory, for the load and every save.
inline constexpr char TableFileName[] = "werte.dat";

// What a table file held, as a digest of its bytes; none while no file is there. Another copy
// of the program that saves meanwhile leaves other bytes.
using TableFileVersion = std::optional<QByteArray>;

// Both take the name as bytes and report failure as false; the caller shows its message. The
// save keeps the old table whole until the new one is (see rewriteFile). Given a version, a load
// that succeeds sets it to the bytes read, a save to the bytes written. A load that fails leaves
// the table as it was and, given whyNot, sets it to the cause for a message: the system's words
// ("Permission denied"), or "it is a folder" and the like for what is not a file.
bool loadTableFile(const char *fileName, LampTable &table, TableFileVersion *read = nullptr,
                   std::string *whyNot = nullptr);
bool saveTableFile(const char *fileName, const LampTable &table,
                   TableFileVersion *written = nullptr);

// Whether something stands under the name, so that a failed load was not of a missing file.
bool tableFileExists(const char *fileName);

// The digest that a TableFileVersion holds for these bytes.
QByteArray tableFileDigest(const char *data, std::size_t size);
