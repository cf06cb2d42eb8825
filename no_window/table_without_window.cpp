#include "no_window/table_without_window.h"

#include "table/lamp_table.h"
#include "table/table_file.h"

#include <QDir>

#include <algorithm>

TableReading readTableWithoutWindow(LampTable &table)
{
    if (loadTableFile(TableFileName, table)) {
        // The empty rows a table ends with say nothing.
        const auto rows = std::count_if(
            table.dataRows().cbegin(), table.dataRows().cend(),
            [](const LampRow &row) { return !row.value.empty() || !row.lamps.empty(); });
        return {true, "read " + std::to_string(rows) + (rows == 1 ? " row of " : " rows of ") +
                          TableFileName};
    }
    // The lamps of a table that is no more would light for nothing.
    table.setDataRows({});
    const std::string where = " in " + QDir::currentPath().toStdString() + ": no lamps light";
    if (tableFileExists(TableFileName))
        return {false, std::string("cannot read ") + TableFileName + where};
    return {false, std::string("there is no ") + TableFileName + where};
}
