#include "table/table_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_descriptor.h"
#include "table/lamp_table.h"

#include <QCryptographicHash>

#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

constexpr auto DigestAlgorithm = QCryptographicHash::Sha1;

} // namespace

bool loadTableFile(const char *fileName, LampTable &table, TableFileVersion *read)
{
    // A file too large for memory fails like any other that cannot be read.
    try {
        // Opening a FIFO would wait for a writer; what is not a regular file is not read.
        const FileDescriptor fd(::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        std::string bytes;
        if (!fd || !readWholeFile(fd.get(), bytes))
            return false;
        table.setDataRows(tableRowsFromBytes(bytes));
        if (read)
            *read = tableFileDigest(bytes.data(), bytes.size());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool saveTableFile(const char *fileName, const LampTable &table, TableFileVersion *written)
{
    try {
        // Each try of the rewrite starts the digest afresh.
        QCryptographicHash digest(DigestAlgorithm);
        const bool saved = rewriteFile(fileName, [&table, &digest, written](const ByteSink &sink) {
            digest.reset();
            return writeTableBytes(table.dataRows(), [&](const char *data, std::size_t size) {
                if (written)
                    digest.addData(QByteArrayView(data, qsizetype(size)));
                return sink(data, size);
            });
        });
        if (saved && written)
            *written = digest.result();
        return saved;
    } catch (const std::exception &) {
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
