// The lamp update and the table file against floors that do the least the same job needs.
#include "bench/bench_rows.h"
#include "bench/load_floor.h"
#include "table/lamp_match.h"
#include "table/lamp_table.h"
#include "table/table_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t FileRows = 1'000'000;

struct PlainRow
{
    std::string value;
    std::string lamps;
};

// The same exact match and lamp bits as lampsLitFor, over a plain vector.
unsigned floorLamps(const std::vector<PlainRow> &rows, int portValue)
{
    char text[4];
    const auto [end, error] = std::to_chars(text, text + sizeof text, portValue);
    const std::string_view wanted(text, std::size_t(end - text));
    unsigned lit = 0;
    for (const PlainRow &row : rows) {
        if (std::string_view(row.value) != wanted)
            continue;
        for (const char c : row.lamps) {
            if (c == '\0')
                break;
            if (c >= '1' && c <= '5')
                lit |= 1u << (c - '1');
        }
    }
    return lit;
}

void lampUpdate(benchmark::State &state)
{
    LampTable table;
    table.setDataRows(randomRows(std::size_t(state.range(0))));
    const std::vector<int> values = randomPortValues(256);
    std::size_t i = 0;
    for (auto _ : state) {
        const LampSet lit = lampsLitFor(table, values[i++ & 255]);
        benchmark::DoNotOptimize(lit);
    }
}

void lampUpdateFloor(benchmark::State &state)
{
    std::vector<PlainRow> rows;
    for (LampRow &row : randomRows(std::size_t(state.range(0))))
        rows.push_back({std::move(row.value), std::move(row.lamps)});
    const std::vector<int> values = randomPortValues(256);
    std::size_t i = 0;
    for (auto _ : state) {
        const unsigned lit = floorLamps(rows, values[i++ & 255]);
        benchmark::DoNotOptimize(lit);
    }
}

// One folder on the same disk as the user's files would be, kept for all file benchmarks.
struct Files
{
    QTemporaryDir folder;
    std::string tablePath =
        QFile::encodeName(folder.filePath(QStringLiteral("werte.dat"))).toStdString();
    std::string floorPath =
        QFile::encodeName(folder.filePath(QStringLiteral("floor.dat"))).toStdString();
    std::string bytes;

    Files()
    {
        LampTable written;
        written.setDataRows(randomRows(FileRows));
        // As the program leaves it: the loaded rows and one empty row.
        if (!saveTableFile(tablePath.c_str(), written) ||
            !loadTableFile(tablePath.c_str(), written))
            std::abort();
        bytes = tableFileBytes(written.dataRows());
    }
};

Files &files()
{
    static Files instance;
    return instance;
}

void load(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<LampTable> table(std::in_place);
        state.ResumeTiming();
        if (!loadTableFile(f.tablePath.c_str(), *table))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(table->gridRowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}

// The floor of a load (bench/load_floor.h): the lines found, nothing made of them.
void loadFloor(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        std::optional<WholeFile> file = readWholeFile(f.tablePath.c_str());
        if (!file)
            state.SkipWithError("read failed");
        std::vector<std::string_view> lines = linesOf(file ? file->text() : "", 2);
        benchmark::DoNotOptimize(lines.data());
        state.PauseTiming();
        lines = {};
        file.reset();
        state.ResumeTiming();
    }
}

void save(benchmark::State &state)
{
    Files &f = files();
    LampTable table;
    if (!loadTableFile(f.tablePath.c_str(), table))
        std::abort();
    for (auto _ : state) {
        if (!saveTableFile(f.tablePath.c_str(), table))
            state.SkipWithError("save failed");
    }
}

// The bytes ready in memory, written beside the file, made durable and put in its place.
void saveFloor(benchmark::State &state)
{
    Files &f = files();
    const std::string temporary = f.floorPath + ".new";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fd, f.bytes.data(), f.bytes.size()) != ssize_t(f.bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            std::rename(temporary.c_str(), f.floorPath.c_str()) != 0)
            state.SkipWithError("write failed");
    }
}

} // namespace

BENCHMARK(lampUpdate)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(lampUpdateFloor)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(load)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(save)->Unit(benchmark::kMillisecond);
BENCHMARK(saveFloor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
