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

// A new value on every tick: the clock, the line and its write, as polling pays for them.
void logLineWritten(benchmark::State &state)
{
    QTemporaryDir folder;
    LogFile file;
    if (!file.open(QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("log.csv"))),
                   logHeader())) {
        state.SkipWithError("cannot open the log");
        return;
    }
    InputLog log(file);
    int value = 0;
    for (auto _ : state) {
        log.record(QDateTime::currentMSecsSinceEpoch(), std::uint8_t(value), LampSet(value));
        value = (value + 1) & 0xff;
    }
}

// A tick without a reading after one with other lamps: its line costs no more than a change's.
void logNoReadingLineWritten(benchmark::State &state)
{
    QTemporaryDir folder;
    LogFile file;
    if (!file.open(QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("log.csv"))),
                   logHeader())) {
        state.SkipWithError("cannot open the log");
        return;
    }
    InputLog log(file);
    int value = 0;
    for (auto _ : state) {
        log.record(QDateTime::currentMSecsSinceEpoch(), NoReading::NoAnswerInTime, LampSet(value));
        value = (value + 1) & 0x1f;
    }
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
