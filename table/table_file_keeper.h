#pragma once

#include "table/lamp_table.h"
#include "table/table_file.h"
#include "table/table_kept_aside.h"

#include <QByteArray>

#include <string>

// How a save left the table.
struct TableSave
{
    // Written, or left as it was where nothing had to be written.
    bool written = true;
    // When it was not: why, as errno, the folder werte.dat is in, and where this copy's table
    // is kept instead.
    int error = 0;
    std::string folder;
    TableKeptAside keptAside;
};

// What happens to the table's file "werte.dat" in the working directory: it is read once at
// the start and written back at every close. A file that exists but could not be read is never
// written over: it is left as it is while the table is as the failed load left it, and kept as
// "werte.dat~" once the table has changed. A file that changed on disk since this copy last
// read or wrote it (a hand edit, another copy's save) is left as it is while this copy's table
// is unchanged; once the table has changed, that version is kept beside it first. A table that
// cannot be written is kept in the data folder instead. Standard error says which, and where.
class TableFileKeeper
{
public:
    // Fills table from the file; false when it could not be read (missing, unreadable, not a
    // regular file).
    bool load(LampTable &table);
    // Writes table to the file, or leaves a file alone that could not be read or that changed
    // on disk under a table that did not.
    TableSave save(const LampTable &table);

private:
    TableSave notWritten(const LampTable &table, int error, bool unreadAtStart);

    // A table file that exists could not be read at the start.
    bool unreadFile_ = false;
    // The table file as this copy last read or wrote it.
    TableFileVersion version_;
    // The table as it stood then, by the digest of the bytes a save writes of it.
    QByteArray tableThen_;
    // The last copy kept aside, and of which table: a save that fails again keeps no other.
    TableKeptAside kept_;
    QByteArray keptTable_;
};
