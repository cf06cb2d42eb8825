#pragma once

#include "table/table_file_format.h"

#include <QByteArray>

#include <optional>
#include <string>

class LampTable;

// Opened under this relative name in the working directory, for the load and every save.
inline constexpr char TableFileName[] = "werte.dat";

// What a table file held as this copy last read or wrote it.
struct TableFileVersion
{
    // A digest of its bytes; none while no file is there. A hand edit, or another copy of the
    // program that saves meanwhile, leaves other bytes.
    std::optional<QByteArray> digest;
    // It started with the byte-order mark, which a save of it writes back.
    bool byteOrderMark = false;
};

// Both take the name as bytes and report failure as false, with errno saying why; the caller
// shows its message. The save keeps the old table whole until the new one is (see rewriteFile).
// Given a version, a load that succeeds sets it to what it read; a save writes the file as that
// version started (with the byte-order mark where it had one) and sets its digest to the bytes
// written. A load that fails leaves the table as it was and, given whyNot, sets it to the cause
// for a message: the system's words ("Permission denied"), or "it is a folder" and the like for
// what is not a file.
bool loadTableFile(const char *fileName, LampTable &table, TableFileVersion *read = nullptr,
                   std::string *whyNot = nullptr);
bool saveTableFile(const char *fileName, const LampTable &table,
                   TableFileVersion *version = nullptr);

// Whether something stands under the name, so that a failed load was not of a missing file.
bool tableFileExists(const char *fileName);

// The digest that a TableFileVersion holds for these bytes.
QByteArray tableFileDigest(const char *data, std::size_t size);
// The digest of the bytes a save writes of the table, the byte-order mark first where asked.
QByteArray tableDigest(const LampTable &table, bool byteOrderMark);
