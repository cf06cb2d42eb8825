// Prints what the lamp table holds on the heap per row above an empty table, loaded from a
// file of random short rows: "bytes_per_row N".
#include "bench/bench_rows.h"
#include "bench/process_use.h"
#include "table/lamp_table.h"
#include "table/table_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("werte.dat")));
    {
        LampTable written;
        written.setDataRows(randomRows(rows));
        if (!saveTableFile(path.constData(), written))
            return 1;
    }

    LampTable table;
    table.setDataRows({});
    const double before = heapInUse();
    if (!loadTableFile(path.constData(), table))
        return 1;
    const double after = heapInUse();
    // Both end with one empty row, so the difference is the loaded rows.
    std::printf("bytes_per_row %.1f\n", (after - before) / double(table.gridRowCount() - 2));
    return 0;
}
