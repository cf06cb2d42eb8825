// Polls a fake port with "lesen" ticked over a table of random rows and prints the CPU time
// the whole program took as a share of one core: "cpu_percent P ticks N seconds S". The byte
// changes on every read, the worst case, or with "steady" stays the same, as idle inputs do.
// With "log" the inputs are also logged to a file beside the table, as --log does; with
// "history" the "Verlauf" window is open beside it, as with --history. With "replay" the byte
// comes from a record that changes on every tick, as --replay plays one. With "sample" the
// reader's thread also samples the port every millisecond, as --sample 1 does. With "port" the
// program's own source of a port reads it (its thread, turn, holder, wait limit) over a
// library that touches no hardware, instead of the tests' fake port; sampled, the line also
// gives the gaps between successive reads of the status register during the measure, the
// samples' and the ticks': "gaps G gap_us_median M gap_us_p999 Q". With "port ack" the port is
// held and its interrupt watched, as --ack-interrupt does, on a port whose ACK never moves.
//
//     poll_cpu [SECONDS [ROWS [steady] [log] [history] [replay] [sample] [port [ack]]]]     (60 s
//     and 1,000 rows by default; offscreen)
#include "app/window_run.h"
#include "bench/bench_rows.h"
#include "bench/fake_parport.h"
#include "bench/gap_figures.h"
#include "bench/process_use.h"
#include "platform/port/port_reader_thread.h"
#include "platform/port/port_time_limits.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "record/change_store.h"
#include "replay/replay_port_readers.h"
#include "sources/port_source.h"
#include "table/table_file.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_port_reader.h"
#include "tests/support/form_controls.h"
#include "tests/support/message_box_closer.h"
#include "tests/support/verlauf_window.h"
#include "vocabulary/tick.h"
#include "window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char *argv[])
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const std::size_t rows = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    {
        LampTable table;
        table.setDataRows(randomRows(rows));
        if (!saveTableFile(TableFileName, table))
            return 1;
    }

    const std::vector<std::string_view> words(argv + std::min(argc, 3), argv + argc);
    const auto given = [&words](std::string_view word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    const bool steady = given("steady");
    const bool sampled = given("sample");
    // A new byte on every read repaints the number on every tick and the lamps on most; sampled,
    // every sample is a change as well.
    const std::size_t reads = std::size_t(seconds * (sampled ? 1000 + 20 : 20) + 1000);
    QList<PortReading> values;
    for (const int value : randomPortValues(steady ? 1 : reads))
        values.append(std::uint8_t(value));
    const bool ownPort = given("port");
    const bool ackInterrupts = given("ack");
    if (ackInterrupts && !ownPort) {
        std::fprintf(stderr, "poll_cpu: ack needs port\n");
        return 1;
    }
    // Reads cross to a reader thread of their own, as in the program.
    std::optional<PortReaderThread> port;
    if (!ownPort) {
        port.emplace(
            [values] {
                auto fake = std::make_unique<FakePortReader>();
                fake->values = values;
                return fake;
            },
            AnswerLimit);
    }

    // A change every 100 ms for longer than the run, played from its start.
    std::vector<LogRecord> records;
    for (const int value : randomPortValues(std::size_t(seconds * 10 + 100)))
        records.push_back(
            {RecordTime(std::int64_t(records.size()) * Tick), std::uint8_t(value), {}});
    RecordedPortReader replay{ReplayClock(records)};

    CommandLine commandLine;
    commandLine.ackInterrupt = ackInterrupts;
    Recorder recorder{commandLine};
    if (given("log") && !recorder.openLog("werte.csv", true))
        return 1;
    ChangeStore history(WindowRun::LiveChanges);

    std::unique_ptr<InputSource> source;
    if (ownPort) {
        std::vector<int> bytes;
        for (const PortReading &value : values)
            bytes.push_back(*value.byte());
        // Room for every read of the run, the ticks' and the samples', and those before it.
        keepStatusReadTimes(2 * reads);
        const std::string portFolder = folder.path().toStdString();
        PortPlatform platform{.open = [bytes, portFolder](std::optional<ParallelPort>) {
            return std::make_unique<PortReaderThread>(
                [bytes, portFolder] { return makeFakeParportReader(portFolder, bytes); },
                AnswerLimit);
        }};
        source = std::make_unique<PortSource>(
            fakeParport(portFolder),
            sampled ? PortSource::SamplePeriod(std::chrono::milliseconds(1)) : std::nullopt,
            std::nullopt, std::move(platform), std::cerr, ackInterrupts);
    } else {
        auto fake = std::make_unique<FakeInputSource>(
            given("replay") ? static_cast<PortReader &>(replay) : *port);
        if (sampled) {
            fake->sampled = &*port;
            fake->samplePeriod = std::chrono::milliseconds(1);
        }
        source = std::move(fake);
    }
    std::unique_ptr<WindowRun> run;
    {
        // Its own timer would be counted too, so it goes once the start-up notice is closed.
        MessageBoxCloser boxes;
        run = std::make_unique<WindowRun>(
            *source, recorder,
            WindowRun::Options{.history = given("history") ? &history : nullptr,
                               .ackInterrupts = ackInterrupts});
    }
    TForm1 *window = Form1;
    long long ticks = 0;
    QObject::connect(window, &TForm1::ticked, [&ticks] { ++ticks; });
    run->show();
    // Its first paint belongs to the start, not to polling. "Verlauf" is shown only once Form1
    // is on the screen, and has no window to wait for before.
    const auto exposed = [](QWidget *widget) {
        return widget && QTest::qWaitFor([widget] { return widget->isVisible(); }) &&
               QTest::qWaitForWindowExposed(widget);
    };
    if (!exposed(window) || (given("history") && !exposed(verlaufWindow()))) {
        std::fprintf(stderr, "poll_cpu: a window did not show\n");
        return 1;
    }
    controls(*window).lesen->click();
    replay.play();

    const double cpuBefore = cpuSeconds();
    const Clock::time_point wallBefore = Clock::now();
    // exit(), not quit(): quitting closes the window, and its save does not belong to polling.
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), &app,
                       [] { QCoreApplication::exit(0); });
    app.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const Clock::time_point wallAfter = Clock::now();
    const double wall = std::chrono::duration<double>(wallAfter - wallBefore).count();

    std::printf("cpu_percent %.3f ticks %lld seconds %.1f", 100 * cpu / wall, ticks, wall);
    if (ownPort && sampled &&
        !printGapFigures(sortedGaps(statusReadTimes(), wallBefore, wallAfter))) {
        std::fprintf(stderr, "\npoll_cpu: no samples\n");
        return 1;
    }
    std::printf("\n");
    return 0;
}
