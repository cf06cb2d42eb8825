// What a line of the log costs, against the one write() it ends in.
#include "log/input_log.h"
#include "log/log_file.h"
#include "log/log_line.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

void logLineMade(benchmark::State &state)
{
    int value = 0;
    for (auto _ : state) {
        std::string line = logLine(QDateTime::currentDateTime(), value, LampSet(value));
        benchmark::DoNotOptimize(line);
        value = (value + 1) & 0xff;
    }
}

// Lines appended as polling writes them, each with other lamps than the one before, so that
// each is written: the clock, the line and its write. The reading of each from the value.
template <typename ReadingOf>
void linesWritten(benchmark::State &state, unsigned mask, ReadingOf readingOf)
{
    QTemporaryDir folder;
    LogFile file;
    if (!file.open(QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("log.csv"))),
                   logHeader())) {
        state.SkipWithError("cannot open the log");
        return;
    }
    InputLog log(file);
    unsigned value = 0;
    for (auto _ : state) {
        log.record(nowToTheMillisecond(), readingOf(value), LampSet(value));
        value = (value + 1) & mask;
    }
}

// A new value on every tick, as polling pays for it.
void logLineWritten(benchmark::State &state)
{
    linesWritten(state, 0xff, [](unsigned value) { return PortReading(std::uint8_t(value)); });
}

// A tick without a reading after one with other lamps: its line costs no more than a change's.
void logNoReadingLineWritten(benchmark::State &state)
{
    linesWritten(state, 0x1f, [](unsigned) { return PortReading(NoReading::NoAnswerInTime); });
}

// One write() of a line of the same length, appended to a file on the same disk.
void logLineFloor(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray name = QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("f")));
    const int descriptor =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    const std::string line = logLine(QDateTime::currentDateTime(), 120, LampSet(5));
    for (auto _ : state)
        benchmark::DoNotOptimize(::write(descriptor, line.data(), line.size()));
    ::close(descriptor);
}

} // namespace

BENCHMARK(logLineMade);
BENCHMARK(logLineWritten);
BENCHMARK(logNoReadingLineWritten);
BENCHMARK(logLineFloor);
BENCHMARK_MAIN();
