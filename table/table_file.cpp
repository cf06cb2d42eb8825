#include "table_file.h"

#include "lamp_table.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <iterator>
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
    explicit LineReader(const std::string &bytes)
        : pos_(bytes.data()), end_(bytes.data() + bytes.size())
    {}

    // Past the end every line is empty.
    void next(std::string &line)
    {
        const char *lf = static_cast<const char *>(std::memchr(pos_, '\n', size_t(end_ - pos_)));
        const char *stop = lf ? lf : end_;
        const size_t length = size_t(stop - pos_);
        if (!std::memchr(pos_, '\r', length)) {
            line.assign(pos_, length);
        } else {
            line.clear();
            line.reserve(length);
            std::copy_if(pos_, stop, std::back_inserter(line), [](char c) { return c != '\r'; });
        }
        pos_ = lf ? lf + 1 : end_;
    }

    bool atEnd() const { return pos_ == end_; }

private:
    const char *pos_;
    const char *end_;
};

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

bool loadTableFile(const QString &path, LampTable &table)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return false;

    // Line ends after the last text only make empty records, and those are not kept.
    const auto lastText =
        std::find_if(bytes.crbegin(), bytes.crend(), [](char c) { return c != '\r' && c != '\n'; });
    bytes.erase(lastText.base(), bytes.end());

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
    table.setDataRows(std::move(rows));
    return true;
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

    const std::vector<LampRow> &rows = table.dataRows();
    size_t size = 0;
    for (const LampRow &row : rows)
        size += row.value.size() + row.lamps.size() + 4;
    // Sized once and filled through a pointer: appending cell by cell costs more than the write.
    std::string bytes(size, '\0');
    char *out = bytes.data();
    const auto put = [&out](const std::string &cell) {
        out = std::copy(cell.cbegin(), cell.cend(), out);
        *out++ = '\r';
        *out++ = '\n';
    };
    for (const LampRow &row : rows) {
        put(row.value);
        put(row.lamps);
    }

    QSaveFile file(path);
    // A folder we may not write into still lets us rewrite a writable file in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // QSaveFile folds our own access into the owner bits (root turns 0060 into 0660). Writing
    // in place already has the right mode, so this only touches the new file.
    if (replaces && modeBits(file.permissions()) != mode)
        file.setPermissions(mode);
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
