#include "no_window/table_without_window.h"

#include "table/lamp_table.h"
#include "table/table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The rows that light lamps: the empty rows a table ends with say nothing.
long rowsOf(const LampTable &table)
{
    return long(
        std::count_if(table.dataRows().cbegin(), table.dataRows().cend(),
                      [](const LampRow &row) { return !row.value.empty() || !row.lamps.empty(); }));
}

std::string rowsText(long rows)
{
    return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

// Where the table is looked for, for a message: " in /etc/portlampen".
std::string whereTable()
{
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno == ENOENT)
            return " in the working folder, which was removed";
        if (errno != ERANGE)
            return std::string(" in the working folder, whose name cannot be had (") +
                   std::strerror(errno) + ")";
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return " in " + folder;
}

} // namespace

TableReading readTableWithoutWindow(LampTable &table)
{
    std::string whyNot;
    if (loadTableFile(TableFileName, table, nullptr, &whyNot))
        return {true, "read " + rowsText(rowsOf(table)) + " of " + TableFileName};
    if (!tableFileExists(TableFileName)) {
        // The lamps of a table that is no more would light for nothing.
        table.setDataRows({});
        return {false,
                std::string("there is no ") + TableFileName + whereTable() + ": no lamps light"};
    }
    // A file being edited, or given the wrong mode, keeps what was read before.
    const long rows = rowsOf(table);
    return {false,
            std::string("cannot read ") + TableFileName + whereTable() + ": " + whyNot +
                (rows == 0 ? "; no lamps light"
                           : "; the lamps still light by the " + rowsText(rows) + " read before")};
}
