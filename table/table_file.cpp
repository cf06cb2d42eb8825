#include "table/table_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_descriptor.h"
#include "table/lamp_table.h"

#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

bool loadTableFile(const char *fileName, LampTable &table)
{
    // A file too large for memory fails like any other that cannot be read.
    try {
        // Opening a FIFO would wait for a writer; what is not a regular file is not read.
        const FileDescriptor fd(::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        std::string bytes;
        if (!fd || !readWholeFile(fd.get(), bytes))
            return false;
        table.setDataRows(tableRowsFromBytes(bytes));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool saveTableFile(const char *fileName, const LampTable &table)
{
    try {
        return rewriteFile(fileName, [&table](const ByteSink &sink) {
            return writeTableBytes(table.dataRows(), sink);
        });
    } catch (const std::exception &) {
        return false;
    }
}

bool tableFileExists(const char *fileName)
{
    struct stat entry = {};
    return ::stat(fileName, &entry) == 0;
}
