#include "table_file.h"

#include "lamp_table.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the whole file with as few calls as the system allows; size() is only a hint.
bool readWholeFile(const QString &path, std::string &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 hint = file.size();
    bytes.resize(size_t(std::max<qint64>(hint, 0)) + 1);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qint64 got = file.read(bytes.data() + used, qint64(bytes.size() - used));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        used += size_t(got);
    }
    bytes.resize(used);
    return true;
}

// Cuts lines at LF and drops every CR, so CR LF, bare LF and stray CRs all read alike.
class LineReader
{
public:
    explicit LineReader(std::string_view bytes)
        : pos_(bytes.data()), end_(bytes.data() + bytes.size())
    {}

    // Past the end every line is empty.
    void next(std::string &line)
    {
        const char *lf = static_cast<const char *>(std::memchr(pos_, '\n', size_t(end_ - pos_)));
        const char *stop = lf ? lf : end_;
        // The CR of a CR LF, the usual line end, is cut off first so such lines take the
        // quick path below instead of a copy byte by byte.
        const char *cut = stop != pos_ && stop[-1] == '\r' ? stop - 1 : stop;
        const size_t length = size_t(cut - pos_);
        if (!std::memchr(pos_, '\r', length)) {
            line.assign(pos_, length);
        } else {
            line.clear();
            line.reserve(length);
            std::copy_if(pos_, cut, std::back_inserter(line), [](char c) { return c != '\r'; });
        }
        pos_ = lf ? lf + 1 : end_;
    }

    bool atEnd() const { return pos_ == end_; }

private:
    const char *pos_;
    const char *end_;
};

// Hands the file's bytes to write in pieces of about a mebibyte, walking the rows once: sizing
// the whole file first walked them twice.
template <typename Write> bool writeTableBytes(const std::vector<LampRow> &rows, Write write)
{
    constexpr size_t ChunkSize = size_t(1) << 20;
    constexpr size_t ShortCell = 15;
    // Room for a short cell's 16-byte copy past the end of the chunk.
    const std::unique_ptr<char[]> chunk(new char[ChunkSize + ShortCell + 1]);
    char *const begin = chunk.get();
    char *const end = begin + ChunkSize;
    char *out = begin;
    const auto put = [&](const std::string &cell) {
        const size_t size = cell.size();
        if (size_t(end - out) < size + 2) {
            if (!write(begin, size_t(out - begin)))
                return false;
            out = begin;
            if (size + 2 > ChunkSize)
                return write(cell.data(), size) && write("\r\n", 2);
        }
        // Most cells are a few bytes of random length, and a copy of that length mispredicts
        // a branch per cell, which cost more than twice the rest of making the bytes. A
        // string's storage holds capacity() + 1 bytes, so these 16 are all inside it (so says
        // libstdc++, which every build here uses; libc++ with ASan annotations would object).
        if (size <= ShortCell && cell.capacity() >= ShortCell)
            std::memcpy(out, cell.data(), ShortCell + 1);
        else
            std::memcpy(out, cell.data(), size);
        out += size;
        std::memcpy(out, "\r\n", 2);
        out += 2;
        return true;
    };
    for (const LampRow &row : rows) {
        if (!put(row.value) || !put(row.lamps))
            return false;
    }
    return write(begin, size_t(out - begin));
}

// The mode bits only; the "User" flags describe our own access, not the file.
QFileDevice::Permissions modeBits(QFileDevice::Permissions permissions)
{
    constexpr QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return permissions & mode;
}

bool hasNoWriteBit(QFileDevice::Permissions permissions)
{
    return !(permissions &
             (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace

std::vector<LampRow> tableRowsFromBytes(std::string_view bytes)
{
    // Line ends after the last text only make empty records, and those are not kept.
    const auto lastText =
        std::find_if(bytes.crbegin(), bytes.crend(), [](char c) { return c != '\r' && c != '\n'; });
    bytes.remove_suffix(size_t(lastText - bytes.crbegin()));

    std::vector<LampRow> rows;
    rows.reserve(size_t(std::count(bytes.cbegin(), bytes.cend(), '\n')) / 2 + 2);
    LineReader reader(bytes);
    // Records after an empty one are still read; stopping there once lost the rest of a table.
    while (!reader.atEnd()) {
        LampRow &row = rows.emplace_back();
        reader.next(row.value);
        reader.next(row.lamps);
    }
    // One empty row to type into, which is also how a save ends.
    rows.emplace_back();
    return rows;
}

std::string tableFileBytes(const std::vector<LampRow> &rows)
{
    size_t size = 0;
    for (const LampRow &row : rows)
        size += row.value.size() + row.lamps.size() + 4;
    std::string bytes;
    bytes.reserve(size);
    writeTableBytes(rows, [&bytes](const char *data, size_t size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

bool loadTableFile(const QString &path, LampTable &table)
{
    // A file too large for memory fails like any other that cannot be read.
    try {
        std::string bytes;
        if (!readWholeFile(path, bytes))
            return false;
        table.setDataRows(tableRowsFromBytes(bytes));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool saveTableFile(const QString &path, const LampTable &table)
{
    // QFileInfo follows a symbolic link, so this is the file that gets replaced.
    const QFileInfo existing(path);
    const bool replaces = existing.exists() && !existing.isDir();
    const QFileDevice::Permissions mode = modeBits(existing.permissions());
    // As root QSaveFile would replace a file that nobody may write.
    if (replaces && hasNoWriteBit(mode))
        return false;

    QSaveFile file(path);
    // A folder we may not write into still lets us rewrite a writable file in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // QSaveFile folds our own access into the owner bits (root turns 0060 into 0660). Writing
    // in place already has the right mode, so this only touches the new file.
    if (replaces && modeBits(file.permissions()) != mode)
        file.setPermissions(mode);
    bool written = false;
    try {
        written = writeTableBytes(table.dataRows(), [&file](const char *data, size_t size) {
            return file.write(data, qint64(size)) == qint64(size);
        });
    } catch (const std::exception &) {
        // no room for the write buffer: a failed save like any other
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
