#include "table/table_kept_aside.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_descriptor.h"
#include "table/lamp_table.h"
#include "table/table_file_format.h"
#include "vocabulary/byte_order_mark.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <exception>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Saves within one second get a number after the time.
constexpr int MostNamesASecond = 100;

std::string dataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? std::string()
                          : QFile::encodeName(data + QStringLiteral("/portlampen")).toStdString();
}

// Writes the table into a new file; false, with errno, when that failed, and then no file is left.
bool writeNew(const std::string &path, const LampTable &table, bool byteOrderMark)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        return false;
    off_t written = 0;
    const ByteSink sink = [&fd, &written](const char *data, std::size_t size) {
        if (!writeAllAt(fd.get(), data, size, written))
            return false;
        written += off_t(size);
        return true;
    };
    bool done = false;
    try {
        done = (!byteOrderMark || sink(ByteOrderMark.data(), ByteOrderMark.size())) &&
               writeTableBytes(table.dataRows(), sink) && ::fsync(fd.get()) == 0 && fd.close();
    } catch (const std::exception &) {
        errno = ENOMEM;
    }
    if (!done) {
        const int error = errno;
        ::unlink(path.c_str());
        errno = error;
    }
    return done;
}

} // namespace

TableKeptAside keepTableAside(const LampTable &table, bool byteOrderMark)
{
    TableKeptAside kept;
    kept.folder = dataFolder();
    if (kept.folder.empty()) {
        kept.error = ENOENT; // no home folder to have a data folder in
        return kept;
    }
    std::error_code made;
    std::filesystem::create_directories(kept.folder, made);
    if (made) {
        kept.error = made.value();
        return kept;
    }
    const std::string stem =
        kept.folder + "/werte-" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString();
    for (int number = 1; number <= MostNamesASecond; ++number) {
        const std::string path = stem + (number > 1 ? '-' + std::to_string(number) : "") + ".dat";
        if (writeNew(path, table, byteOrderMark)) {
            kept.path = path;
            return kept;
        }
        if (errno != EEXIST) {
            kept.error = errno;
            return kept;
        }
    }
    kept.error = EEXIST;
    return kept;
}
