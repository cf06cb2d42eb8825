// Any bytes as werte.dat: the loader takes them without a crash or a hang, leaves at least one
// data row and no line break in a cell, and from then on a save and a load agree: load, save,
// load gives the same table and save, load, save the same bytes, a byte-order mark at the start
// included.
#include "table/lamp_table.h"
#include "table/table_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_table_file: %s\n", what);
        std::abort();
    }
}

// Saves sync to disk; in memory that costs nothing, so the fuzzer gets through more inputs.
QTemporaryDir &folder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/portlampen-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/portlampen-fuzz-XXXXXX"));
    return dir;
}

std::string readFile(const QString &path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "cannot read back the saved file");
    return file.readAll().toStdString();
}

bool hasLineBreak(const std::string &cell)
{
    return cell.find_first_of("\r\n") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const QString path = folder().filePath(QStringLiteral("werte.dat"));
    const QByteArray name = QFile::encodeName(path);
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(bytes.data(), qint64(size)) == qint64(size),
                "cannot write the input");
    }

    LampTable loaded;
    TableFileVersion version;
    require(loadTableFile(name.constData(), loaded, &version), "load failed");
    require(loaded.gridRowCount() >= 2, "no data row left");
    require(loaded.dataRows() == tableRowsFromBytes(bytes), "file and bytes load differently");
    for (const LampRow &row : loaded.dataRows())
        require(!hasLineBreak(row.value) && !hasLineBreak(row.lamps), "line break in a cell");

    require(saveTableFile(name.constData(), loaded, &version), "save failed");
    const std::string saved = readFile(path);
    require(saved == tableFileBytes(loaded.dataRows(), version.byteOrderMark),
            "save wrote other bytes");
    LampTable reloaded;
    TableFileVersion reread;
    require(loadTableFile(name.constData(), reloaded, &reread), "load of a save failed");
    require(reloaded.dataRows() == loaded.dataRows(), "load, save, load changed the table");
    require(reread.digest == version.digest && reread.byteOrderMark == version.byteOrderMark,
            "load, save, load changed the version");

    require(saveTableFile(name.constData(), reloaded, &reread), "second save failed");
    require(readFile(path) == saved, "save, load, save changed the bytes");
    return 0;
}
