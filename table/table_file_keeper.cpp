#include "table/table_file_keeper.h"

#include "platform/file/file_rewrite.h"
#include "table/changed_on_disk.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// The folder, as bytes, that the table file's relative name is in.
std::string workingFolder()
{
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return ".";
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return folder;
}

// Says on standard error where the version on disk that this copy's save replaces is kept.
void tellKeptBeside(const std::string &keptAs)
{
    if (keptAs.empty()) {
        std::fprintf(stderr,
                     "portlampen: %s changed on disk since this copy last read or wrote it, and "
                     "that version could not be kept beside it; %s now holds this copy's table\n",
                     TableFileName, TableFileName);
        return;
    }
    std::fprintf(stderr,
                 "portlampen: %s changed on disk since this copy last read or wrote it; that "
                 "version is kept as %s/%s, and %s now holds this copy's table\n",
                 TableFileName, workingFolder().c_str(), keptAs.c_str(), TableFileName);
}

} // namespace

bool TableFileKeeper::load(LampTable &table)
{
    const bool loaded = loadTableFile(TableFileName, table, &version_);
    tableThen_ = tableDigest(table, version_.byteOrderMark);
    if (!loaded && tableFileExists(TableFileName))
        tableBeforeUnreadFile_ = table.dataRows();
    return loaded;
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
    if (const std::optional<std::string> onDisk = changedOnDisk(TableFileName, version_)) {
        // Nothing typed here would be lost, and the edit there would be.
        if (tableDigest(table, version_.byteOrderMark) == tableThen_) {
            std::fprintf(stderr,
                         "portlampen: %s changed on disk since this copy last read or wrote it, "
                         "and this copy's table has not changed since; %s is left as it is\n",
                         TableFileName, TableFileName);
            return true;
        }
        tellKeptBeside(keepBeside(TableFileName, *onDisk));
    }
    if (!saveTableFile(TableFileName, table, &version_))
        return false;
    tableThen_ = *version_.digest;
    return true;
}
