#include "table/table_file_keeper.h"

#include "platform/file/file_rewrite.h"
#include "table/changed_on_disk.h"
#include "table/table_kept_aside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    unreadFile_ = !loaded && tableFileExists(TableFileName);
    return loaded;
}

TableSave TableFileKeeper::save(const LampTable &table)
{
    // Only where a file is to be left alone: it takes a pass over the table.
    const auto unchanged = [&] { return tableDigest(table, version_.byteOrderMark) == tableThen_; };
    if (unreadFile_) {
        if (unchanged())
            return {};
        if (!keepAsBackup(TableFileName))
            return notWritten(table, errno, true);
        unreadFile_ = false;
    }
    if (const std::optional<std::string> onDisk = changedOnDisk(TableFileName, version_)) {
        // Nothing typed here would be lost, and the edit there would be.
        if (unchanged()) {
            std::fprintf(stderr,
                         "portlampen: %s changed on disk since this copy last read or wrote it, "
                         "and this copy's table has not changed since; %s is left as it is\n",
                         TableFileName, TableFileName);
            return {};
        }
        tellKeptBeside(keepBeside(TableFileName, *onDisk));
    }
    if (!saveTableFile(TableFileName, table, &version_))
        return notWritten(table, errno, false);
    tableThen_ = *version_.digest;
    return {};
}

TableSave TableFileKeeper::notWritten(const LampTable &table, int error, bool unreadAtStart)
{
    const QByteArray digest = tableDigest(table, version_.byteOrderMark);
    if (kept_.path.empty() || digest != keptTable_ || ::access(kept_.path.c_str(), F_OK) != 0) {
        kept_ = keepTableAside(table, version_.byteOrderMark);
        keptTable_ = digest;
    }
    const TableSave save{
        .written = false, .error = error, .folder = workingFolder(), .keptAside = kept_};

    const std::string why = std::string(unreadAtStart ? "it could not be read at the start, and "
                                                        "renaming it to werte.dat~ failed: "
                                                      : "") +
                            std::strerror(error);
    if (!kept_.path.empty())
        std::fprintf(stderr,
                     "portlampen: cannot write %s in %s (%s); this copy's table is kept as %s\n",
                     TableFileName, save.folder.c_str(), why.c_str(), kept_.path.c_str());
    else
        std::fprintf(stderr,
                     "portlampen: cannot write %s in %s (%s), and this copy's table could not be "
                     "kept in %s either (%s)\n",
                     TableFileName, save.folder.c_str(), why.c_str(),
                     kept_.folder.empty() ? "a data folder" : kept_.folder.c_str(),
                     std::strerror(kept_.error));
    return save;
}
