#include "table/table_file_keeper.h"

#include "platform/file/file_rewrite.h"
#include "table/table_file.h"

bool TableFileKeeper::load(LampTable &table)
{
    if (loadTableFile(TableFileName, table))
        return true;
    if (tableFileExists(TableFileName))
        tableBeforeUnreadFile_ = table.dataRows();
    return false;
}

bool TableFileKeeper::save(const LampTable &table)
{
    if (tableBeforeUnreadFile_) {
        if (table.dataRows() == *tableBeforeUnreadFile_)
            return true;
        if (!keepAsBackup(TableFileName))
            return false;
        tableBeforeUnreadFile_.reset();
    }
    return saveTableFile(TableFileName, table);
}
