// What "Verlauf" costs with a log of 1,000,000 changes: opening it against reading its bytes
// and splitting its lines, one repaint of the whole record and of one second of it, and the
// heap a stored change takes; a cursor's step to the next change with its repaint, the pulse
// figures of the whole record, its saving as CSV against writing the same bytes and as VCD,
// and --export of the log to VCD; the log opened into a shown window through Datei > Öffnen
// against --show-log's way. And with 10,000,000 changes: opening, a repaint of the
// whole, and the heap per change.
#include "app/export_log.h"
#include "bench/process_use.h"
#include "export/range_log.h"
#include "export/text_export.h"
#include "export/vcd_writer.h"
#include "history_view/history_window.h"
#include "history_view/log_window.h"
#include "history_view/timing_diagram.h"
#include "history_view/view_range.h"
#include "log/log_follower.h"
#include "log/log_line.h"
#include "measuring/cursor_steps.h"
#include "measuring/pulse_figures.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "vocabulary/tick.h"
#include "window/window_placement.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Changes = 1'000'000;
constexpr int ManyChanges = 10'000'000;
// Longer than any record: a view of it shows the whole record.
constexpr AxisLength WholeSpan = std::chrono::duration<double, std::milli>(1e15);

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

// Ten million changes, one every 10 ms (a day and a few hours of fine sampling), written once
// into the benchmarks' folder and kept there for the next run: 470 MB.
const QString &manyChangesPath()
{
    static const QString path = [] {
        const QString name =
            QDir(QDir::tempPath()).filePath(QStringLiteral("verlauf-10000000-changes.csv"));
        if (QFile::exists(name))
            return name;
        // Under another name until complete, so that a run cut short leaves no half log.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        std::string text = logHeader();
        const std::int64_t begin = QDateTime::currentMSecsSinceEpoch() - 2 * 86'400'000;
        const int offset = QDateTime::currentDateTime().offsetFromUtc();
        for (int i = 0; i < ManyChanges; ++i) {
            appendLogLine(
                text, {RecordTime(std::chrono::milliseconds(begin + std::int64_t(i) * 10)), offset},
                (i * 37) & 0xff, LampSet(unsigned(i) % 32));
            if (text.size() > (1 << 22)) {
                file.write(text.data(), qint64(text.size()));
                text.clear();
            }
        }
        file.write(text.data(), qint64(text.size()));
        if (!file.commit())
            std::abort();
        return name;
    }();
    return path;
}

std::unique_ptr<ChangeStore> opened(const QString &path)
{
    auto made = std::make_unique<ChangeStore>();
    std::ostringstream diagnostics;
    LogFollower follower(*made, diagnostics);
    if (!follower.open(QFile::encodeName(path)))
        std::abort();
    return made;
}

const ChangeStore &loaded()
{
    static const std::unique_ptr<ChangeStore> store = opened(logPath());
    return *store;
}

void logOpened(benchmark::State &state)
{
    const QString path = logPath();
    for (auto _ : state) {
        ChangeStore store;
        std::ostringstream diagnostics;
        LogFollower follower(store, diagnostics);
        if (!follower.open(QFile::encodeName(path)) || store.size() != std::size_t(Changes))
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
void repaint(benchmark::State &state, AxisLength span, const ChangeStore &store = loaded())
{
    ViewRange view;
    const ViewRange::Bounds bounds{store.begin(), store.end()};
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
    repaint(state, WholeSpan);
}

void repaintSecond(benchmark::State &state)
{
    repaint(state, std::chrono::seconds(1));
}

void repaintWholeOfTenMillion(benchmark::State &state)
{
    static const std::unique_ptr<ChangeStore> store = opened(manyChangesPath());
    repaint(state, WholeSpan, *store);
}

// The heap of a store that holds the changes, per change.
void storeMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = heapInUse();
        auto store = std::make_unique<ChangeStore>();
        store->startRun();
        for (int i = 0; i < Changes; ++i)
            store->record(RecordTime(i * Tick), ChangeStore::State(i & 0x1fff));
        state.counters["bytes_per_change"] = (heapInUse() - before) / Changes;
    }
}

// Opening the log of ten million changes, and the heap its store takes per change.
void manyOpened(benchmark::State &state)
{
    const QString path = manyChangesPath();
    for (auto _ : state) {
        const double before = heapInUse();
        const std::unique_ptr<ChangeStore> store = opened(path);
        if (store->size() != std::size_t(ManyChanges))
            state.SkipWithError("the log was not read whole");
        state.counters["bytes_per_change"] = (heapInUse() - before) / ManyChanges;
    }
}

// A record where pin 10 ACK changes once, half-way, among a million changes of the other bits:
// the step from the start has to pass half a million changes.
const ChangeStore &quietPin()
{
    static const std::unique_ptr<ChangeStore> store = [] {
        auto made = std::make_unique<ChangeStore>();
        made->startRun();
        for (int i = 0; i < Changes; ++i) {
            made->record(RecordTime(i * Tick),
                         ChangeStore::state(((i * 37) & 0x3f) | (i >= Changes / 2 ? 64 : 0), {}));
        }
        return made;
    }();
    return *store;
}

// The cursor put on the next change of pin 10 ACK, then the picture drawn with it: what a
// press of Ctrl+Right costs. From the record's start, at the zoom given.
void cursorStep(benchmark::State &state, const ChangeStore &store, AxisLength span)
{
    ViewRange view;
    const ViewRange::Bounds bounds{store.begin(), store.end()};
    view.showAll(bounds);
    view.zoom(span / view.span(), 0, bounds);
    QImage image(900, 330, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = QGuiApplication::palette();
    TimingDiagram::Marks marks;
    marks.chosenRow = DiagramRows::FirstPin;
    for (auto _ : state) {
        marks.cursor = nextStep(store, DiagramRows::FirstPin, store.begin());
        view.reveal(*marks.cursor, bounds);
        QPainter painter(&image);
        TimingDiagram::paint(painter, image.rect(), store, view, palette, image.rect(), marks);
    }
}

void cursorStepWhole(benchmark::State &state)
{
    cursorStep(state, loaded(), WholeSpan);
}

void cursorStepSecond(benchmark::State &state)
{
    cursorStep(state, loaded(), std::chrono::seconds(1));
}

void cursorStepQuietPin(benchmark::State &state)
{
    cursorStep(state, quietPin(), std::chrono::seconds(1));
}

void pulseFiguresWhole(benchmark::State &state)
{
    const ChangeStore &store = loaded();
    for (auto _ : state) {
        const PulseFigures figures =
            pulseFigures(store, DiagramRows::FirstPin, store.begin(), store.end());
        benchmark::DoNotOptimize(figures);
    }
}

// The whole record saved as CSV, as Ctrl+S saves it: into a file that replaces the old one
// once complete, in the benchmarks' folder.
void csvSaved(benchmark::State &state)
{
    const ChangeStore &store = loaded();
    const QString name = QDir(QDir::tempPath()).filePath(QStringLiteral("saved-range.csv"));
    for (auto _ : state) {
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        const bool written =
            writeRangeLog(store, store.begin(), store.end(), [&file](std::string_view piece) {
                return file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
            });
        if (!written || !file.commit())
            state.SkipWithError("not saved");
    }
    QFile::remove(name);
}

// The same bytes, ready in memory, written the same way in the same pieces.
void csvSavedFloor(benchmark::State &state)
{
    const ChangeStore &store = loaded();
    std::vector<std::string> pieces;
    writeRangeLog(store, store.begin(), store.end(), [&pieces](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    });
    const QString name = QDir(QDir::tempPath()).filePath(QStringLiteral("saved-floor.csv"));
    for (auto _ : state) {
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        for (const std::string &piece : pieces)
            file.write(piece.data(), qint64(piece.size()));
        if (!file.commit())
            state.SkipWithError("not saved");
    }
    QFile::remove(name);
}

} // namespace

// The whole record saved as a value change dump, the same way as the CSV save above.
void vcdSaved(benchmark::State &state)
{
    const ChangeStore &store = loaded();
    const QString name = QDir(QDir::tempPath()).filePath(QStringLiteral("saved-range.vcd"));
    for (auto _ : state) {
        if (!exportText(writeVcd, store, store.begin(), store.end(), name).isEmpty())
            state.SkipWithError("not saved");
    }
    QFile::remove(name);
}

// portlampen --show-log LOG --export OUT.vcd on the log of 1,000,000 changes: the log read,
// the dump written.
void exportedToVcd(benchmark::State &state)
{
    const QByteArray log = QFile::encodeName(logPath());
    const QByteArray target =
        QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("exported.vcd")));
    char program[] = "portlampen";
    char *argv[] = {program, nullptr};
    for (auto _ : state) {
        if (exportLog(1, argv, log, target) != 0)
            state.SkipWithError("not exported");
    }
    QFile::remove(QFile::decodeName(target));
}

// The log of 1,000,000 changes shown as portlampen --show-log LOG shows it: read, its window
// made, placed and shown, and its first picture drawn.
void logShownByCommandLine(benchmark::State &state)
{
    const QByteArray name = QFile::encodeName(logPath());
    for (auto _ : state) {
        auto store = std::make_unique<ChangeStore>();
        auto follower = std::make_unique<LogFollower>(*store);
        if (!follower->open(name) || store->size() != std::size_t(Changes))
            state.SkipWithError("the log was not read whole");
        LogFollower &following = *follower;
        auto window =
            std::make_unique<HistoryWindow>(*store, [&following] { return following.end(); });
        keepOnScreenWhenShown(window.get());
        LogWindow::showFollowing(*window, *follower, name);
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        follower.reset();
        store.reset();
        state.ResumeTiming();
    }
}

// The same log opened as Datei > Öffnen opens it once the dialog has its name: from a
// "Verlauf" window into one of its own, noted among the last opened, its first picture drawn.
void logOpenedByMenu(benchmark::State &state)
{
    const QString name = logPath();
    const QString title = QFileInfo(name).fileName() + QStringLiteral(" – Verlauf");
    const ChangeStore nothing;
    HistoryWindow opener(nothing, [] { return RecordTime(); });
    for (auto _ : state) {
        opener.openLog(name);
        QCoreApplication::processEvents();
        state.PauseTiming();
        QWidget *opened = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->windowTitle() == title && window->isVisible())
                opened = window;
        }
        if (!opened)
            state.SkipWithError("the log was not opened");
        else
            opened->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

BENCHMARK(logOpened)->Unit(benchmark::kMillisecond);
BENCHMARK(logOpenedFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(storeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(cursorStepWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(cursorStepSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(cursorStepQuietPin)->Unit(benchmark::kMillisecond);
BENCHMARK(pulseFiguresWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(csvSaved)->Unit(benchmark::kMillisecond);
BENCHMARK(csvSavedFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(vcdSaved)->Unit(benchmark::kMillisecond);
BENCHMARK(exportedToVcd)->Unit(benchmark::kMillisecond);
BENCHMARK(logShownByCommandLine)->Unit(benchmark::kMillisecond);
BENCHMARK(logOpenedByMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(manyOpened)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(repaintWholeOfTenMillion)->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Datei > Öffnen notes the log among the last opened: in a folder of this run, not the
    // user's settings.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
