// What --replay costs: loading a recorded log against reading and splitting its lines, and
// the two reads of a tick from the record.
#include "bench/bench_rows.h"
#include "bench/load_floor.h"
#include "log/log_line.h"
#include "replay/record_file.h"
#include "replay/replay_clock.h"
#include "replay/replay_port_readers.h"
#include "vocabulary/lpt1.h"
#include "vocabulary/tick.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

// Both the number of changes generated and the number replayLoad expects back, so a record that
// loads only in part counts as a failure.
constexpr std::size_t Changes = 1'000'000;

// A log of a million changes, one every tick, written once.
struct Record
{
    // Declared before path, whose initialiser asks it for the folder's name. As part of a static
    // object it removes the folder only when the program ends.
    QTemporaryDir folder;
    QString path = QDir(folder.path()).filePath(QStringLiteral("werte.csv"));

    Record()
    {
        // If this cannot be opened no log is written, and replayLoad then reports a failed load.
        // Otherwise the QFile's destructor flushes and closes it before a benchmark opens the
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        std::string text = logHeader();
        QDateTime time = QDateTime::currentDateTime();
        for (const int value : randomPortValues(Changes)) {
            // The lamps are the low five bits of the value: 200 is 0b11001000, which leaves
            // 0b01000, or 8.
            text += logLine(time, value, LampSet(unsigned(value) & 0x1f));
            time = time.addMSecs(100);
        }
        file.write(text.data(), qint64(text.size()));
    }
};

Record &record()
{
    static Record instance;
    return instance;
}

void replayLoad(benchmark::State &state)
{
    // Fetched before the loop, so that writing the log on the first call is not timed.
    const QString &path = record().path;
    for (auto _ : state) {
        const RecordFile file = readRecordFile(QFile::encodeName(path));
        if (!file.error.empty() || file.records.size() != Changes)
            state.SkipWithError("load failed");
        const ReplayClock clock(file.records);
        benchmark::DoNotOptimize(clock.duration());
    }
}

// The floor of a load (bench/load_floor.h): the lines found, nothing made of them.
void replayLoadFloor(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(record().path);
    for (auto _ : state) {
        const std::optional<WholeFile> file = readWholeFile(path.constData());
        if (!file)
            state.SkipWithError("read failed");
        const std::vector<std::string_view> lines = linesOf(file ? file->text() : "", 40);
        benchmark::DoNotOptimize(lines.data());
    }
}

// A tick's two reads of port 889, from a million changes, half-way through the record.
void replayTickReads(benchmark::State &state)
{
    std::vector<LogRecord> records;
    records.reserve(Changes);
    RecordTime time;
    for (const int value : randomPortValues(Changes)) {
        records.push_back({time, std::uint8_t(value), {}});
        time += Tick;
    }
    using std::chrono::steady_clock;
    RecordedPortReader port(ReplayClock(records),
                            [start = steady_clock::now() - time.time_since_epoch() / 2] {
                                return steady_clock::time_point(steady_clock::now() - start);
                            });
    port.play();
    for (auto _ : state) {
        benchmark::DoNotOptimize(port.read(StatusPort));
        benchmark::DoNotOptimize(port.read(StatusPort));
    }
}

} // namespace

BENCHMARK(replayLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(replayLoadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(replayTickReads);
BENCHMARK_MAIN();
