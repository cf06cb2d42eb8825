#pragma once

#include "table/lamp_table.h"

#include <optional>
#include <vector>

// What happens to the table's file "werte.dat" in the working directory: it is read once at
// the start and written back at every close. A file that exists but could not be read is never
// written over: it is left as it is while the table is as the failed load left it, and kept as
// "werte.dat~" once the table has changed.
class TableFileKeeper
{
public:
    // Fills table from the file; false when it could not be read (missing, unreadable, not a
    // regular file).
    bool load(LampTable &table);
    // Writes table to the file, or leaves a file that could not be read alone; false when the
    // table could not be written.
    bool save(const LampTable &table);

private:
    // The table as it stood when a table file that exists could not be read.
    std::optional<std::vector<LampRow>> tableBeforeUnreadFile_;
};
