#include "table/table_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_descriptor.h"
#include "table/lamp_table.h"
#include "vocabulary/byte_order_mark.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

constexpr auto DigestAlgorithm = QCryptographicHash::Sha1;

// Why the file open at fd, if it opened, could not be read, given the error of the call that
// failed.
std::string notReadBecause(int fd, int error)
{
    struct stat info = {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode))
            return "it is a folder";
        if (S_ISFIFO(info.st_mode))
            return "it is a FIFO, not a file";
        return "it is not a regular file";
    }
    return std::strerror(error);
}

bool failed(std::string *whyNot, std::string why)
{
    if (whyNot)
        *whyNot = std::move(why);
    return false;
}

} // namespace

bool loadTableFile(const char *fileName, LampTable &table, TableFileVersion *read,
                   std::string *whyNot)
{
    // A file too large for memory fails like any other that cannot be read.
    try {
        // Opening a FIFO would wait for a writer; what is not a regular file is not read.
        const FileDescriptor fd(::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        std::string bytes;
        if (!fd || !readWholeFile(fd.get(), bytes))
            return failed(whyNot, notReadBecause(fd.get(), errno));
        table.setDataRows(tableRowsFromBytes(bytes));
        if (read)
            *read = {.digest = tableFileDigest(bytes.data(), bytes.size()),
                     .byteOrderMark = startsWithByteOrderMark(bytes)};
        return true;
    } catch (const std::exception &) {
        return failed(whyNot, "it does not fit into memory");
    }
}

bool saveTableFile(const char *fileName, const LampTable &table, TableFileVersion *version)
{
    try {
        const bool byteOrderMark = version && version->byteOrderMark;
        // Each try of the rewrite starts the digest afresh.
        QCryptographicHash digest(DigestAlgorithm);
        const bool saved = rewriteFile(fileName, [&](const ByteSink &sink) {
            digest.reset();
            const ByteSink digested = [&](const char *data, std::size_t size) {
                if (version)
                    digest.addData(QByteArrayView(data, qsizetype(size)));
                return sink(data, size);
            };
            return (!byteOrderMark || digested(ByteOrderMark.data(), ByteOrderMark.size())) &&
                   writeTableBytes(table.dataRows(), digested);
        });
        if (saved && version)
            version->digest = digest.result();
        return saved;
    } catch (const std::exception &) {
        errno = ENOMEM;
        return false;
    }
}

bool tableFileExists(const char *fileName)
{
    struct stat entry = {};
    return ::stat(fileName, &entry) == 0;
}

QByteArray tableFileDigest(const char *data, std::size_t size)
{
    return QCryptographicHash::hash(QByteArrayView(data, qsizetype(size)), DigestAlgorithm);
}

QByteArray tableDigest(const LampTable &table, bool byteOrderMark)
{
    QCryptographicHash digest(DigestAlgorithm);
    if (byteOrderMark)
        digest.addData(QByteArrayView(ByteOrderMark.data(), qsizetype(ByteOrderMark.size())));
    writeTableBytes(table.dataRows(), [&digest](const char *data, std::size_t size) {
        digest.addData(QByteArrayView(data, qsizetype(size)));
        return true;
    });
    return digest.result();
}
