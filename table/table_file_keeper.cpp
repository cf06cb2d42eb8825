#include "table/table_file_keeper.h"

#include "platform/file/file_rewrite.h"
#include "table/other_copy_version.h"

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

// Says on standard error what became of another copy's save that this copy's save replaces.
void tellOfOtherCopy(const OtherCopyVersion &other)
{
    if (other.keptAs.empty()) {
        std::fprintf(stderr,
                     "portlampen: another copy of the program saved %s after this one read it, "
                     "and its version could not be kept beside it; %s now holds this copy's "
                     "table\n",
                     TableFileName, TableFileName);
        return;
    }
    std::fprintf(stderr,
                 "portlampen: another copy of the program saved %s after this one read it; its "
                 "version is kept as %s/%s, and %s now holds this copy's table\n",
                 TableFileName, workingFolder().c_str(), other.keptAs.c_str(), TableFileName);
}

} // namespace

bool TableFileKeeper::load(LampTable &table)
{
    if (loadTableFile(TableFileName, table, &version_))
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
    const OtherCopyVersion other = keepOtherCopyVersion(TableFileName, version_);
    if (other.found)
        tellOfOtherCopy(other);
    return saveTableFile(TableFileName, table, &version_);
}
