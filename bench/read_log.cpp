// Reads a log whole as --replay and --show-log read one (log/log_reader.h), and prints
// "records N seconds S": the floor for playing it through without a window.
//
//     read_log FILE
#include "replay/record_file.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const auto start = std::chrono::steady_clock::now();
    const RecordFile file = readRecordFile(QByteArray(argv[1]));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!file.error.empty())
        return 1;
    std::printf("records %zu seconds %.3f\n", file.records.size(), took.count());
    return 0;
}
