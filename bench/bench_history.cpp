// What "Verlauf" costs with a log of 1,000,000 changes: opening it against reading its bytes
// and splitting its lines, one repaint of the whole record and of one second of it, and the
// heap a stored change takes.
#include "change_store.h"
#include "log_follower.h"
#include "log_line.h"
#include "timing_diagram.h"
#include "view_range.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int Changes = 1'000'000;

// A day's worth of changes every 100 ms, every line another value.
const QString &logPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString name = QDir(folder.path()).filePath(QStringLiteral("changes.csv"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        std::string text = logHeader();
        const QDateTime begin = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < Changes; ++i) {
            text += logLine(begin.addMSecs(std::int64_t(i) * 100), (i * 37) & 0xff,
                            LampSet(unsigned(i) % 32));
            if (text.size() > (1 << 22)) {
                file.write(text.data(), qint64(text.size()));
                text.clear();
            }
        }
        file.write(text.data(), qint64(text.size()));
        return name;
    }();
    return path;
}

const ChangeStore &loaded()
{
    static const std::unique_ptr<ChangeStore> store = [] {
        auto made = std::make_unique<ChangeStore>();
        std::ostringstream diagnostics;
        LogFollower follower(*made, diagnostics);
        if (!follower.open(logPath()))
            std::abort();
        return made;
    }();
    return *store;
}

void logOpened(benchmark::State &state)
{
    const QString path = logPath();
    for (auto _ : state) {
        ChangeStore store;
        std::ostringstream diagnostics;
        LogFollower follower(store, diagnostics);
        if (!follower.open(path) || store.size() != std::size_t(Changes))
            state.SkipWithError("the log was not read whole");
        benchmark::DoNotOptimize(store);
    }
}

// The same bytes read in the same pieces and split at LF, nothing made of them.
void logOpenedFloor(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(logPath());
    std::vector<char> buffer(256 << 10);
    for (auto _ : state) {
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        std::size_t lines = 0;
        ssize_t count;
        while ((count = ::read(descriptor, buffer.data(), buffer.size())) > 0) {
            const char *at = buffer.data();
            const char *end = at + count;
            while ((at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at))))) {
                ++lines;
                ++at;
            }
        }
        ::close(descriptor);
        benchmark::DoNotOptimize(lines);
    }
}

// One picture of the diagram at the window's first size, offscreen.
void repaint(benchmark::State &state, double span)
{
    const ChangeStore &store = loaded();
    ViewRange view;
    const ViewRange::Bounds bounds{double(store.begin()), double(store.end())};
    view.showAll(bounds);
    view.zoom(span / view.span(), 0.5, bounds);
    QImage image(900, 330, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = QGuiApplication::palette();
    for (auto _ : state) {
        QPainter painter(&image);
        TimingDiagram::paint(painter, image.rect(), store, view, palette, image.rect());
    }
}

void repaintWhole(benchmark::State &state)
{
    repaint(state, 1e15);
}

void repaintSecond(benchmark::State &state)
{
    repaint(state, 1000);
}

double heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The heap of a store that holds the changes, per change.
void storeMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = heapInUse();
        auto store = std::make_unique<ChangeStore>();
        store->startRun();
        for (int i = 0; i < Changes; ++i)
            store->record(std::int64_t(i) * 100, ChangeStore::State(i & 0x1fff));
        state.counters["bytes_per_change"] = (heapInUse() - before) / Changes;
    }
}

} // namespace

BENCHMARK(logOpened)->Unit(benchmark::kMillisecond);
BENCHMARK(logOpenedFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(storeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
