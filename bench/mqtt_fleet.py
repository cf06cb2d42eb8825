"""50 benches on one broker: 50 runs of `portlampen --no-window --replay -` at once, each with
a name of its own, publishing to Debian's mosquitto on 127.0.0.1, beside the same 50 runs
without --mqtt at the same time, so that the machine's other work weighs on both alike. Prints
one line of "key value" pairs for bench/report.py.

Run n of each kind is fed the same bytes on standard input, a new one every 50 ms, so that each
of its ticks (100 ms) reads a change and writes a line. A line's time is when its tick read the
port, and the log writes the line and hands it to the publisher in the same turn, so the time in
the line is its write time. One subscriber, mosquitto_sub on the log topics, stamps each line as
it arrives (%U, the same clock): the difference is the time from write to subscriber, over by up
to 1 ms as the line keeps whole milliseconds. A line arrives when its bench's log topic carried
that very line. The CPU of a run is its process's CPU clock, all threads, over the feeding after
its first second (its start behind it), and its memory the resident set at the end of it, each
against run n without --mqtt.

Then each bench replays a record of RECORD_LINES changes as fast as it reads, with and without
--mqtt, all at once (context): every line comes at once, so its rows say how many arrived and
when the last did, not how long a line waits; its CPU is each run's from start to end.

Usage: mqtt_fleet.py BUILD_DIR [SECONDS [BENCHES [RECORD_LINES]]]   (60 s, 50, 2000)
"""

import ctypes
import datetime
import os
import pwd
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TABLE = "7\n1\n120\n13\n"
LIBC = ctypes.CDLL(None, use_errno=True)
FEED_PERIOD = 0.05


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, limit, what):
    ends = time.monotonic() + limit
    while not condition():
        if time.monotonic() > ends:
            raise RuntimeError(f"{what} within {limit} s")
        time.sleep(0.02)


def takes_connections(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


class Broker:
    """mosquitto with a config of its own; it keeps every message for a subscriber that lags."""

    def __init__(self, folder):
        self.port = free_port()
        config = folder / "mosquitto.conf"
        # As root, mosquitto would become user mosquitto, who may not read the folder.
        user = pwd.getpwuid(os.geteuid()).pw_name
        config.write_text(f"user {user}\npersistence false\nallow_anonymous true\n"
                          f"max_queued_messages 0\nlog_dest file {folder / 'mosquitto.log'}\n"
                          f"listener {self.port} 127.0.0.1\n")
        self.process = subprocess.Popen(["mosquitto", "-c", str(config)],
                                        stderr=subprocess.DEVNULL)
        wait_for(lambda: takes_connections(self.port), 5, "mosquitto did not listen")

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Subscriber:
    """mosquitto_sub on every bench's log topic, each message with its arrival time."""

    def __init__(self, port, folder):
        self.file = folder / "arrived.txt"
        self.output = open(self.file, "w")
        self.process = subprocess.Popen(
            ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-q", "1", "-t",
             "portlampen/+/log", "-t", "fleet/ready", "-F", "%U %t %p"], stdout=self.output)
        # Subscribed once a message of its own comes back.
        def ready():
            subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-t",
                            "fleet/ready", "-m", "x"], check=True)
            time.sleep(0.1)
            return "fleet/ready" in self.file.read_text()
        wait_for(ready, 10, "the subscriber did not subscribe")

    def stop(self):
        """Ends once nothing more has come for a second."""
        size = -1
        while size != self.file.stat().st_size:
            size = self.file.stat().st_size
            time.sleep(1)
        self.process.terminate()
        self.process.wait()
        self.output.close()

    def lines(self):
        """(bench, line) to its arrival time, in seconds since the epoch."""
        arrived = {}
        for line in self.file.read_text().splitlines():
            stamp, topic, payload = line.split(" ", 2)
            if topic.endswith("/log"):
                arrived[(topic.split("/")[1], payload)] = float(stamp)
        return arrived


def cpu_clock(pid):
    """The clock of a process's CPU time, all its threads, user and system."""
    clock = ctypes.c_int()
    if LIBC.clock_getcpuclockid(pid, ctypes.byref(clock)) != 0:
        raise RuntimeError(f"no CPU clock for process {pid}")
    return clock.value


def written_at(line):
    return datetime.datetime.fromisoformat(line.split(",", 1)[0]).timestamp()


class Fleet:
    """The benches, each a run in a folder of its own with the table, its log there."""

    # Every run started, so that a step that fails leaves none behind.
    started = []

    def __init__(self, program, folder, count, port, name, record=None):
        self.names = [f"{name}{n:02d}" for n in range(count)]
        self.folders = [folder / name for name in self.names]
        self.runs = []
        for name, bench in zip(self.names, self.folders):
            bench.mkdir(parents=True)
            (bench / "werte.dat").write_text(TABLE)
            words = [program, "--no-window", "--replay", record or "-", "--log", "inputs.csv"]
            if port:
                words += ["--mqtt", f"mqtt://127.0.0.1:{port}", "--mqtt-name", name]
            self.runs.append(subprocess.Popen(words, cwd=bench,
                                              stdin=subprocess.DEVNULL if record else
                                              subprocess.PIPE,
                                              stdout=subprocess.DEVNULL,
                                              stderr=open(bench / "stderr.txt", "w")))
        Fleet.started += self.runs

    def resident_kb(self):
        def rss(run):
            for line in Path(f"/proc/{run.pid}/status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
            raise RuntimeError("no VmRSS")
        return [rss(run) for run in self.runs]

    def end(self, terminate=True):
        """Each run's CPU time, from its start to its end: after SIGTERM, or by itself for a
        replay of a file."""
        if terminate:
            for run in self.runs:
                run.send_signal(signal.SIGTERM)
        cpu = []
        for run in self.runs:
            _, status, usage = os.wait4(run.pid, 0)
            run.returncode = os.waitstatus_to_exitcode(status)
            if run.returncode != 0:
                raise RuntimeError(f"a run ended with {run.returncode}")
            cpu.append(usage.ru_utime + usage.ru_stime)
        return cpu

    def logged(self):
        """(bench, line) of every line logged, without the header."""
        lines = []
        for name, bench in zip(self.names, self.folders):
            text = (bench / "inputs.csv").read_text().splitlines()[1:]
            lines += [(name, line) for line in text]
        return lines


def settling(seconds):
    """How long a run is fed before its CPU counts: its start is behind it then."""
    return min(1.0, seconds / 2)


def feed(fleets, seconds):
    """A new byte every FEED_PERIOD for seconds to each run of the fleets, run n of each the
    same; returns each run's CPU time over the time after it settled."""
    settle = settling(seconds)
    began = time.monotonic()
    step = 0
    runs = [run for fleet in fleets for run in fleet.runs]
    clocks = None
    while time.monotonic() < began + seconds:
        if clocks is None and time.monotonic() >= began + settle:
            clocks = [cpu_clock(run.pid) for run in runs]
            at_settle = [time.clock_gettime(clock) for clock in clocks]
        for fleet in fleets:
            for n, run in enumerate(fleet.runs):
                run.stdin.write(f"{(step + n) % 250 + 1}\n".encode())
                run.stdin.flush()
        step += 1
        time.sleep(FEED_PERIOD)
    cpu = [time.clock_gettime(clock) - at for clock, at in zip(clocks, at_settle)]
    return [cpu[n * len(fleet.runs):(n + 1) * len(fleet.runs)] for n, fleet in enumerate(fleets)]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    build = Path(sys.argv[1]).resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    record_lines = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    program = str(build / "app" / "portlampen")
    out = {}
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        broker = Broker(work)
        try:
            subscriber = Subscriber(broker.port, work)
            # The same runs without and with the broker, at the same time, so that the machine's
            # other work weighs on both alike.
            plain = Fleet(program, work / "plain", count, None, "plain")
            mqtt = Fleet(program, work / "mqtt", count, broker.port, "bench")
            cpu = dict(zip(("plain", "mqtt"), feed([plain, mqtt], seconds)))
            rss = {"plain": plain.resident_kb(), "mqtt": mqtt.resident_kb()}
            plain.end()
            mqtt.end()
            for variant in ("plain", "mqtt"):
                out[f"{variant}_cpu_s_median"] = statistics.median(cpu[variant])
                out[f"{variant}_rss_kb_median"] = statistics.median(rss[variant])
            out["cpu_window_s"] = seconds - settling(seconds)
            ratios = [m / p for m, p in zip(cpu["mqtt"], cpu["plain"])]
            out["cpu_ratio_median"] = statistics.median(ratios)
            out["cpu_ratio_p90"] = percentile(ratios, 0.9)
            out["cpu_ratio_max"] = max(ratios)
            out["rss_ratio_of_medians"] = out["mqtt_rss_kb_median"] / out["plain_rss_kb_median"]

            # A record played as fast as it reads, by each bench at once.
            record = work / "record.csv"
            start = datetime.datetime(2026, 12, 14, 8, 0, tzinfo=datetime.timezone.utc)
            with open(record, "w") as file:
                file.write("time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,"
                           "pin15_error,lamps\n")
                for n in range(record_lines):
                    value = 120 if n % 2 else 7
                    pins = "1,1,1,1,1" if value == 120 else "0,1,0,0,0"
                    stamp = (start + datetime.timedelta(milliseconds=100 * n)).isoformat(
                        timespec="milliseconds")
                    file.write(f"{stamp},{value},{pins},\n")
            began = time.time()
            replays = {"plain": Fleet(program, work / "replay-plain", count, None, "plain",
                                      str(record)),
                       "mqtt": Fleet(program, work / "replay-mqtt", count, broker.port, "replay",
                                     str(record))}
            replay_cpu = {variant: fleet.end(terminate=False) for variant, fleet in replays.items()}
            subscriber.stop()
        finally:
            for run in Fleet.started:
                if run.returncode is None:
                    run.kill()
                    run.wait()
            broker.stop()

        arrived = subscriber.lines()
        logged = mqtt.logged()
        delays = [arrived[key] - written_at(key[1]) for key in logged if key in arrived]
        out["lines_logged"] = len(logged)
        out["lines_per_bench_second"] = len(logged) / count / seconds
        out["arrived_percent"] = 100 * len(delays) / len(logged)
        out["delay_ms_median"] = 1000 * statistics.median(delays)
        out["delay_ms_p99"] = 1000 * percentile(delays, 0.99)
        out["delay_ms_max"] = 1000 * max(delays)

        replayed = replays["mqtt"].logged()
        times = [arrived[key] for key in replayed if key in arrived]
        out["replay_lines"] = len(replayed)
        out["replay_arrived_percent"] = 100 * len(times) / len(replayed)
        out["replay_last_arrived_s"] = max(times) - began
        out["replay_cpu_ratio_of_medians"] = (statistics.median(replay_cpu["mqtt"]) /
                                             statistics.median(replay_cpu["plain"]))
    print(f"benches {count} seconds {seconds:g} " +
          " ".join(f"{key} {value:.4g}" if isinstance(value, float) else f"{key} {value}"
                   for key, value in out.items()))


main()
