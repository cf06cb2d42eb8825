#pragma once

#include "table/lamp_table.h"
#include "table/table_file.h"

#include <QByteArray>

#include <optional>
#include <vector>

// What happens to the table's file "werte.dat" in the working directory: it is read once at
// the start and written back at every close. A file that exists but could not be read is never
// written over: it is left as it is while the table is as the failed load left it, and kept as
// "werte.dat~" once the table has changed. A file that changed on disk since this copy last
// read or wrote it (a hand edit, another copy's save) is left as it is while this copy's table
// is unchanged; once the table has changed, that version is kept beside it first. Standard
// error says which.
class TableFileKeeper
{
public:
    // Fills table from the file; false when it could not be read (missing, unreadable, not a
    // regular file).
    bool load(LampTable &table);
    // Writes table to the file, or leaves a file alone that could not be read or that changed
    // on disk under a table that did not; false when the table could not be written.
    bool save(const LampTable &table);

private:
    // The table as it stood when a table file that exists could not be read.
    std::optional<std::vector<LampRow>> tableBeforeUnreadFile_;
    // The table file as this copy last read or wrote it.
    TableFileVersion version_;
    // The table as it stood then, by the digest of the bytes a save writes of it.
    QByteArray tableThen_;
};
