"""Prints the table of bench/run.sh from the figures it collected in the folder given, and
with --figures writes it to that file with the date and the machine."""

import argparse
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import textwrap
from pathlib import Path


def median_times(path):
    """Median wall time in nanoseconds of each benchmark, by name."""
    factor = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    times = {}
    for run in json.loads(path.read_text())["benchmarks"]:
        if run.get("aggregate_name") == "median":
            times[run["run_name"]] = run["real_time"] * factor[run["time_unit"]]
    return times


def history_counter(path, benchmark, counter):
    """A counter of the median run of a benchmark."""
    for run in json.loads(path.read_text())["benchmarks"]:
        if run.get("aggregate_name") == "median" and run["run_name"].startswith(benchmark):
            return run[counter]
    raise KeyError(benchmark)


def fields(line):
    words = line.split()
    return {words[i]: float(words[i + 1]) for i in range(0, len(words) - 1, 2)}


def start_figures(path):
    runs = [fields(line) for line in path.read_text().splitlines() if line.strip()]
    return (statistics.median(r["map_ms"] for r in runs),
            statistics.median(r["maxrss_kb"] for r in runs) / 1024, len(runs))


def duration(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}"
    return f"{ns:.3g} ns"


def processors():
    """The processors the benchmarks may run on."""
    return len(os.sched_getaffinity(0))


def command(words):
    """What a command prints, without the line's end; empty where it cannot run."""
    try:
        return subprocess.run(words, capture_output=True, text=True).stdout.strip()
    except OSError:
        return ""


def machine():
    """The machine and the software measured on, in one line."""
    def found(path, pattern):
        try:
            match = re.search(pattern, Path(path).read_text(), re.MULTILINE)
        except OSError:
            return None
        return match and match.group(1).strip()

    model = found("/proc/cpuinfo", r"^model name\s*:(.*)$")
    system = found("/etc/os-release", r'^PRETTY_NAME="?([^"\n]*)')
    # "none" on a machine of its own.
    virt = command(["systemd-detect-virt"])
    qt = command(["pkg-config", "--modversion", "Qt6Core"])
    parts = [f"{processors()} processors" + (f" ({model})" if model else "")]
    if virt:
        parts.append("no virtualisation" if virt == "none" else f"virtualisation: {virt}")
    parts += [system or platform.system(), f"Linux {platform.release()}"]
    if qt:
        parts.append(f"Qt {qt}")
    return ", ".join(parts)


def load_text(path, cores):
    """What the load averages read before each step say about the machine's other work."""
    try:
        loads = [float(v) for v in Path(path).read_text().split()]
    except (OSError, ValueError):
        return None
    if not loads:
        return None
    text = (f"Load average over 1 minute, read before each step: {min(loads):.2f} to "
            f"{max(loads):.2f}, on {cores} processors; the benchmarks alone keep about one busy.")
    if max(loads) > 1.5:
        text += (" Other work ran beside them, so the absolute figures may run high; the ratios, "
                 "measured in the same run, hold better.")
    return text


def main():
    arguments = argparse.ArgumentParser(description=__doc__)
    arguments.add_argument("work", type=Path)
    arguments.add_argument("failed", type=Path)
    arguments.add_argument("--smoke", action="store_true")
    arguments.add_argument("--figures", type=Path, help="the file to write the figures to")
    arguments.add_argument("--seconds", default="", help="how long each polling was measured")
    arguments.add_argument("--started", default="", help="when the run started")
    arguments.add_argument("--loads", type=Path, help="load averages read before each step")
    given = arguments.parse_args()
    work = given.work
    failed = given.failed.read_text().splitlines()
    smoke = given.smoke
    rows = []
    missing = []

    def ratio_row(measure, ours, floor, goal, shown=duration):
        ratio = ours / floor
        rows.append((measure, shown(ours), shown(floor), f"{ratio:.2f}x", f"<= {goal}x",
                     "yes" if ratio <= goal else "no"))

    def goal_row(measure, ns, goal_ms):
        goal = f"<= {goal_ms:g} ms" if goal_ms < 1000 else f"<= {goal_ms / 1000:g} s"
        rows.append((measure, duration(ns), "", "", goal, "yes" if ns / 1e6 <= goal_ms else "no"))

    def percent(v):
        return f"{v:.2f} %"

    # Each part of the table stands alone: one whose figures are missing, because its step
    # failed or a smoke run left a benchmark out, is named below the table, and the rest shown.
    def part(rows_of):
        try:
            rows_of()
        except (OSError, KeyError, StopIteration, ValueError) as error:
            missing.append(f"{rows_of.__name__.replace('_', ' ')} ({error!r})")
        return rows_of

    @part
    def table():
        times = median_times(work / "table.json")
        for size in (100, 10_000, 1_000_000):
            ratio_row(f"lamp update, {size:,} rows", times[f"lampUpdate/{size}"],
                      times[f"lampUpdateFloor/{size}"], 1.5)
        ratio_row("load, 1,000,000 rows", times["load"], times["loadFloor"], 3)
        ratio_row("save, 1,000,000 rows", times["save"], times["saveFloor"], 3)

    @part
    def log_line():
        log_times = median_times(work / "log.json")
        written, floor = log_times["logLineWritten"], log_times["logLineFloor"]
        rows.append(("log line: clock, line and write, against the write", duration(written),
                     duration(floor), f"{written / floor:.2f}x", "(context)", ""))
        share = 100 * log_times["logLineWritten"] / 100e6
        rows.append(("log line, share of a 100 ms tick", f"{share:.4f} %", "", "", "<= 0.1 %",
                     "yes" if share <= 0.1 else "no"))
        ratio_row("log line without a reading, against a change line",
                  log_times["logNoReadingLineWritten"], written, 1)

    @part
    def history():
        history = median_times(work / "history.json")
        ratio_row("open a log of 1,000,000 changes", history["logOpened"],
                  history["logOpenedFloor"], 3)
        goal_row("open a log of 1,000,000 changes, time", history["logOpened"], 2000)
        for name, measure in (
                ("repaintWhole", "Verlauf repaint, whole record of 1,000,000 changes"),
                ("repaintSecond", "Verlauf repaint, 1 s of that record")):
            goal_row(measure, history[name], 16)
        per_change = history_counter(work / "history.json", "storeMemory", "bytes_per_change")
        rows.append(("Verlauf memory per stored change", f"{per_change:.1f} B", "", "", "<= 16 B",
                     "yes" if per_change <= 16 else "no"))
        for name, measure in (
                ("cursorStepWhole", "cursor to next change + repaint, all 1,000,000 in view"),
                ("cursorStepSecond", "cursor to next change + repaint, 1 s of it"),
                ("cursorStepQuietPin", "cursor past 500,000 changes of other pins + repaint")):
            goal_row(measure, history[name], 16)
        goal_row("pulse figures, whole record of 1,000,000 changes", history["pulseFiguresWhole"],
                 50)
        ratio_row("save 1,000,000 changes as CSV, against writing its bytes", history["csvSaved"],
                  history["csvSavedFloor"], 3)
        ratio_row("save 1,000,000 changes as VCD, against the CSV save", history["vcdSaved"],
                  history["csvSaved"], 2)
        goal_row("--export of a log of 1,000,000 changes to VCD", history["exportedToVcd"], 2000)
        ratio_row("open a log of 1,000,000 changes by Datei › Öffnen, against --show-log",
                  history["logOpenedByMenu"], history["logShownByCommandLine"], 1.1)

    @part
    def ten_million_changes():
        history = median_times(work / "history.json")
        many_opened = next(t for n, t in history.items() if n.startswith("manyOpened"))
        goal_row("open a log of 10,000,000 changes", many_opened, 1000)
        goal_row("Verlauf repaint, whole record of 10,000,000 changes",
                 history["repaintWholeOfTenMillion"], 16)
        many_per_change = history_counter(work / "history.json", "manyOpened", "bytes_per_change")
        rows.append(("Verlauf memory per change, 10,000,000 opened", f"{many_per_change:.1f} B",
                     "", "", "<= 16 B", "yes" if many_per_change <= 16 else "no"))

    @part
    def replay():
        replay_times = median_times(work / "replay.json")
        ratio_row("replay: load a log, 1,000,000 changes", replay_times["replayLoad"],
                  replay_times["replayLoadFloor"], 3)
        rows.append(("replay: a tick's two reads, 1,000,000 changes",
                     duration(replay_times["replayTickReads"]), "", "", "(context)", ""))

    @part
    def table_memory():
        per_row = fields((work / "memory.txt").read_text())["bytes_per_row"]
        rows.append(("memory per row, short cells", f"{per_row:.0f} B", "", "", "<= 80 B",
                     "yes" if per_row <= 80 else "no"))

    starts = []

    @part
    def start():
        ours_ms, ours_mb, count = start_figures(work / "start-portlampen.txt")
        bare_ms, bare_mb, _ = start_figures(work / "start-bare.txt")
        notice_ms, notice_mb, _ = start_figures(work / "start-notice.txt")
        starts.append(count)
        ms = lambda v: f"{v:.1f} ms"
        mb = lambda v: f"{v:.1f} MiB"
        ratio_row("start to window mapped, 1,000 rows", ours_ms, bare_ms, 1.3, ms)
        ratio_row("peak memory of that start (RSS)", ours_mb, bare_mb, 1.3, mb)
        for measure, ours, other, shown in (
                ("start, against bare + label + box", ours_ms, notice_ms, ms),
                ("peak memory, against bare + label + box", ours_mb, notice_mb, mb)):
            rows.append((measure, shown(ours), shown(other), f"{ours / other:.2f}x", "(context)",
                         ""))

    def polled(name):
        return fields((work / name).read_text())

    @part
    def polling():
        for name, port in (("poll.txt", "byte changing"), ("poll-steady.txt", "byte steady"),
                           ("poll-log.txt", "byte changing, --log"),
                           ("poll-replay.txt", "--replay")):
            poll = polled(name)
            rows.append((f"CPU while polling, {port}, {poll['seconds']:.0f} s, 1,000 rows",
                         percent(poll["cpu_percent"]), "", "", "<= 1 %",
                         "yes" if poll["cpu_percent"] <= 1 else "no"))

    @part
    def polling_with_history():
        with_history = polled("poll-history.txt")
        ratio_row(f"CPU while polling, byte changing, Verlauf open, "
                  f"{with_history['seconds']:.0f} s",
                  with_history["cpu_percent"], polled("poll.txt")["cpu_percent"], 1.5, percent)

    @part
    def polling_replay():
        # A record that changes on every tick, against the fake port whose byte changes on every
        # read: the two reads of the record are far below the noise of a tick.
        replay = polled("poll-replay.txt")["cpu_percent"]
        changing = polled("poll.txt")["cpu_percent"]
        rows.append(("CPU while polling, --replay, against the fake port", percent(replay),
                     percent(changing), f"{replay / changing:.2f}x", "(context)", ""))

    @part
    def sampling():
        # --sample 1: every millisecond a read on the reader's thread, against polling alone and
        # against a thread that only wakes as often.
        sample = polled("poll-sample.txt")["cpu_percent"]
        steady_sample = polled("poll-sample-steady.txt")["cpu_percent"]
        sample_log = polled("poll-sample-log.txt")["cpu_percent"]
        wake = polled("wake.txt")["cpu_percent"]
        rows.append(("CPU, --sample 1, byte changing", percent(sample), "", "", "<= 2 %",
                     "yes" if sample <= 2 else "no"))
        ratio_row("CPU, --sample 1, against polling alone", sample,
                  polled("poll.txt")["cpu_percent"], 3, percent)
        rows.append(("CPU, --sample 1, byte steady", percent(steady_sample), "", "", "<= 1 %",
                     "yes" if steady_sample <= 1 else "no"))
        rows.append(("CPU, --sample 1, byte changing, --log", percent(sample_log), "", "",
                     "(context)", ""))
        rows.append(("CPU, a thread that only wakes every 1 ms", percent(wake), "", "",
                     "(context)", ""))

    @part
    def sampling_through_the_port_reader():
        # The same samples through the program's own port reader (its turn, the port's holder,
        # the wait limit) over a library that touches no hardware: what a sample costs besides
        # the three ioctls of the port, against the wake-up it cannot avoid.
        wake = polled("wake.txt")["cpu_percent"]
        for kind, file in (("changing", "poll-sample-port.txt"),
                           ("steady", "poll-sample-port-steady.txt")):
            own = polled(file)["cpu_percent"]
            ratio_row(f"CPU, --sample 1 via port reader, {kind}, vs wake", own, wake, 1.25,
                      percent)
        rows.append(("CPU, a thread that only wakes every 1 ms, least slack, vs default",
                     percent(polled("wake-least-slack.txt")["cpu_percent"]), percent(wake),
                     f"{polled('wake-least-slack.txt')['cpu_percent'] / wake:.2f}x", "(context)",
                     ""))

    @part
    def sampling_pace():
        # The gaps between successive reads of the status register at --sample 1, byte changing,
        # against those between the wake-ups of a thread that only wakes as often, measured at
        # the same time and at the same least timer slack as the reader's thread.
        beat = polled("poll-sample-port.txt")
        floor = polled("wake-least-slack.txt")
        us = lambda v: f"{v:.1f} µs"
        rows.append(("--sample 1 via port reader, gap between reads, median",
                     us(beat["gap_us_median"]), us(floor["gap_us_median"]), "", "(context)", ""))
        late = beat["gap_us_p999"]
        rows.append(("--sample 1 via port reader, gap between reads, p99.9", us(late),
                     us(floor["gap_us_p999"]), "", "<= 1100 µs", "yes" if late <= 1100 else "no"))

    @part
    def ack_interrupt():
        # Medians of the rounds that run.sh measured in turn.
        def median_cpu(pattern):
            return statistics.median(polled(path.name)["cpu_percent"]
                                     for path in sorted(work.glob(pattern)))
        ratio_row("CPU, --ack-interrupt, no edges, vs polling alone, via port reader",
                  median_cpu("poll-port-ack-*.txt"), median_cpu("poll-port-[0-9]*.txt"), 1.1,
                  percent)

    @part
    def fifty_benches():
        # bench/mqtt_fleet.py: 50 runs without a window on one broker, beside the same 50
        # without --mqtt.
        fleet = fields((work / "mqtt-fleet.txt").read_text())
        benches = f"{fleet['benches']:.0f} benches"
        arrived = fleet["arrived_percent"]
        rows.append((f"{benches} on one broker, lines that arrive", f"{arrived:.2f} %", "", "",
                     "100 %", "yes" if arrived == 100 else "no"))
        goal_row(f"{benches}, a line's write to a subscriber, p99", fleet["delay_ms_p99"] * 1e6,
                 50)
        for name, measure in (("delay_ms_median", "median"), ("delay_ms_max", "longest")):
            rows.append((f"{benches}, a line's write to a subscriber, {measure}",
                         duration(fleet[name] * 1e6), "", "", "(context)", ""))
        core = lambda cpu_s: f"{100 * cpu_s / fleet['cpu_window_s']:.3f} %"
        rows.append((f"{benches}, CPU of a run, --mqtt against without, median run",
                     core(fleet["mqtt_cpu_s_median"]), core(fleet["plain_cpu_s_median"]),
                     f"{fleet['cpu_ratio_median']:.2f}x", "<= 1.5x",
                     "yes" if fleet["cpu_ratio_median"] <= 1.5 else "no"))
        rows.append((f"{benches}, CPU of a run, --mqtt against without, worst run", "", "",
                     f"{fleet['cpu_ratio_max']:.2f}x", "<= 1.5x",
                     "yes" if fleet["cpu_ratio_max"] <= 1.5 else "no"))
        ratio_row("memory of --no-window --mqtt against --no-window (RSS)",
                  fleet["mqtt_rss_kb_median"] / 1024, fleet["plain_rss_kb_median"] / 1024, 1.2,
                  lambda v: f"{v:.1f} MiB")
        replay = f"{benches} replaying {fleet['replay_lines'] / fleet['benches']:,.0f} lines at once"
        rows.append((f"{replay}, lines that arrive", f"{fleet['replay_arrived_percent']:.2f} %",
                     "", "", "(context)", ""))
        rows.append((f"{replay}, the last at the subscriber",
                     duration(fleet["replay_last_arrived_s"] * 1e9), "", "", "(context)", ""))
        rows.append((f"{replay}, CPU, --mqtt against without", "", "",
                     f"{fleet['replay_cpu_ratio_of_medians']:.2f}x", "(context)", ""))

    header = ("measure", "portlampen", "floor / bare", "ratio", "goal", "met")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    # The run without a window is measured by bench/no_window.sh, whose lines say what they
    # compare.
    no_window = work / "no-window.txt"
    no_window_rows = no_window.read_text().splitlines() if no_window.exists() else []

    def table(markdown):
        lines = [line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
        lines += [line(r) for r in rows]
        if no_window_rows:
            lines += ["", "Without a window (bench/no_window.sh):"]
            if markdown:
                lines.append("")
            lines += [("- " if markdown else "  ") + row for row in no_window_rows]
        if failed or missing:
            lines.append("")
        item = "- " if markdown else ""
        lines += [f"{item}failed step {step}" for step in failed]
        lines += [f"{item}not measured: {what}" for what in missing]
        return lines

    if smoke:
        print("portlampen benchmarks, smoke run: every step once, briefly; the figures mean "
              "nothing")
    else:
        print(f"portlampen benchmarks, {datetime.date.today()}, release build, medians; "
              f"starts: {starts[0] if starts else 0} each, notice closed by Return as soon as it "
              f"maps")
    print()
    print("\n".join(table(markdown=False)))

    if given.figures:
        ended = datetime.datetime.now().astimezone()
        loads = load_text(given.loads, processors()) if given.loads else None
        # Paragraphs wrapped as the README's are.
        prose = lambda *parts: textwrap.fill("".join(parts), width=100, break_on_hyphens=False)
        text = [
            "# Benchmark figures",
            "",
            prose(f"The last full run of `sh bench/run.sh {given.seconds}`, from {given.started} to "
            f"{ended:%H:%M %Z}, which writes this file anew at each full run. What each row "
            "measures and its goal: README.md, \"Performance\". Earlier figures: "
            "`git log -p bench/figures.md`."),
            "",
            prose(f"Machine: {machine()}. Release build; medians of 5 benchmark runs "
                  f"and of {starts[0] if starts else 0} starts each (the notice closed by Return "
                  f"as soon as it maps); polling {given.seconds} s a measure."),
        ]
        if loads:
            text += ["", prose(loads)]
        text += [""] + table(markdown=True)
        given.figures.write_text("\n".join(text) + "\n")
    if failed:
        sys.exit(1)


main()
