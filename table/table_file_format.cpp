#include "table/table_file_format.h"

#include "table/lamp_table.h"
#include "vocabulary/byte_order_mark.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Cuts lines at LF, at CR LF and at a lone CR (old Mac files), so every line end reads alike.
class LineReader
{
public:
    explicit LineReader(std::string_view bytes)
        : pos_(bytes.data()), end_(bytes.data() + bytes.size()), lf_(findLf(pos_))
    {}

    // Past the end every line is empty.
    void next(std::string &line)
    {
        // The next LF is looked for once and kept: a file of lone CRs would otherwise be searched
        // to its end for every line.
        if (lf_ < pos_)
            lf_ = findLf(pos_);
        const char *cr =
            pos_ == lf_ ? nullptr
                        : static_cast<const char *>(std::memchr(pos_, '\r', size_t(lf_ - pos_)));
        const char *stop = cr ? cr : lf_;
        line.assign(pos_, size_t(stop - pos_));
        const bool crLf = stop != end_ && *stop == '\r' && stop + 1 == lf_ && lf_ != end_;
        pos_ = stop == end_ ? end_ : stop + (crLf ? 2 : 1);
    }

    bool atEnd() const { return pos_ == end_; }

private:
    const char *findLf(const char *from) const
    {
        if (from == end_)
            return end_;
        const void *lf = std::memchr(from, '\n', size_t(end_ - from));
        return lf ? static_cast<const char *>(lf) : end_;
    }

    const char *pos_;
    const char *end_;
    const char *lf_;
};

} // namespace

bool startsWithByteOrderMark(std::string_view bytes)
{
    return bytes.starts_with(ByteOrderMark);
}

std::vector<LampRow> tableRowsFromBytes(std::string_view bytes)
{
    if (startsWithByteOrderMark(bytes))
        bytes.remove_prefix(ByteOrderMark.size());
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

std::string tableFileBytes(const std::vector<LampRow> &rows, bool byteOrderMark)
{
    size_t size = byteOrderMark ? ByteOrderMark.size() : 0;
    for (const LampRow &row : rows)
        size += row.value.size() + row.lamps.size() + 4;
    std::string bytes;
    bytes.reserve(size);
    if (byteOrderMark)
        bytes.append(ByteOrderMark);
    writeTableBytes(rows, [&bytes](const char *data, size_t size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

namespace {

// Cells up to this long, which is every cell of a usual table, are copied without a branch on
// their length: a mispredicted branch per cell cost as much as the rest of the copy.
constexpr size_t ShortCell = 8;

// Writes the cell and its CR LF at `out`, and ShortCell bytes past `out` at the least; returns
// the end of the line. The bytes past it are garbage, overwritten by whatever comes next.
char *putLine(char *out, const std::string &cell)
{
    const char *const text = cell.data();
    const size_t size = cell.size();
    if (size <= ShortCell) {
        // Reads no further than text[size], the null that ends every std::string's data().
        for (size_t i = 0; i < ShortCell; ++i)
            out[i] = text[std::min(i, size)];
    } else {
        std::memcpy(out, text, size);
    }
    std::memcpy(out + size, "\r\n", 2);
    return out + size + 2;
}

} // namespace

// Walks the rows once: sizing the whole file first walked them twice.
bool writeTableBytes(const std::vector<LampRow> &rows, const ByteSink &sink)
{
    constexpr size_t ChunkSize = size_t(1) << 20;
    const std::unique_ptr<char[]> chunk(new char[ChunkSize]);
    char *const begin = chunk.get();
    char *const end = begin + ChunkSize;
    char *out = begin;
    for (const LampRow &row : rows) {
        // Room for both lines and what putLine writes past the last of them.
        const size_t room = row.value.size() + row.lamps.size() + 4 + ShortCell;
        if (size_t(end - out) < room) {
            if (!sink(begin, size_t(out - begin)))
                return false;
            out = begin;
            // A row larger than a piece goes to the sink as it is.
            if (room > ChunkSize) {
                if (!sink(row.value.data(), row.value.size()) || !sink("\r\n", 2) ||
                    !sink(row.lamps.data(), row.lamps.size()) || !sink("\r\n", 2))
                    return false;
                continue;
            }
        }
        out = putLine(putLine(out, row.value), row.lamps);
    }
    return sink(begin, size_t(out - begin));
}
