#!/bin/sh
# Builds portlampen in release mode with its benchmarks, measures it against floors and a bare
# Qt window, and prints one table of ratios beside their goals, which it also writes with the
# date and the machine to bench/figures.md. Polling is measured twenty-one times for $1 seconds
# (60 by default); the rest takes a few minutes. Logs go to build-bench/bench.log.
#
# A step that fails is named with the last line it wrote, the table shows the rest, and the
# script exits 1. With --smoke BUILD it measures nothing worth reading: it runs every step once,
# briefly, with the programs already built in BUILD, so that CI finds a benchmark that broke,
# and leaves bench/figures.md as it is.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--smoke" ]; then
    smoke=1
    build=$(cd "$2" && pwd)
    seconds=1
    log="$build/bench-smoke.log"
    : >"$log"
else
    smoke=""
    seconds=${1:-60}
    build="$here/build-bench"
    log="$build/bench.log"

    "$here/scripts/install-deps.sh" test >&2
    # Only measuring needs these: a virtual X server, XTest for the start-up waiter, and python3
    # for the table.
    missing=""
    for package in xvfb libxtst-dev python3; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $package"
        fi
    done
    if [ -n "$missing" ]; then
        if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
        echo "Installing:$missing" >&2
        $sudo apt-get update -qq >&2
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >&2
    fi

    mkdir -p "$build"
    echo "building in $build" >&2
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$log" 2>&1
    cmake --build "$build" --parallel 2 --target portlampen bench_table bench_log bench_history \
        bench_replay table_memory make_table bare_window poll_cpu start_wait wake_cpu bare_core \
        read_log >>"$log" 2>&1
fi

started=$(date '+%Y-%m-%d %H:%M')
work=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs one step: "step NAME COMMAND...". A failure is noted with the step's name, its exit
# status and the last line it wrote to the log, and the next step goes on.
failed="$work/failed.txt"
: >"$failed"
# The machine's load before each step says how much other work shared it.
step() {
    name=$1
    shift
    cut -d ' ' -f 1 /proc/loadavg >>"$work/loads.txt"
    mark=$(wc -l <"$log")
    "$@" || {
        status=$?
        why=$(tail -n +"$((mark + 1))" "$log" | grep -v '^\s*$' | tail -n 1)
        echo "$name: exit $status${why:+: $why}" >>"$failed"
        echo "step failed: $name (see $log)" >&2
    }
}

# Runs "measure OUT PROGRAM ARGS...": a program of the benchmarks' whose figures go to OUT.
measure() {
    out=$1
    program=$2
    shift 2
    TMPDIR="$build" "$build/bench/$program" "$@" >"$work/$out" 2>>"$log"
}

# Google Benchmark's programs: five repetitions for the medians; two, as short as the library
# allows, in a smoke run, which leaves out the log of 10,000,000 changes (470 MB).
google_benchmark() {
    program=$1
    out=$2
    if [ -n "$smoke" ]; then
        set -- --benchmark_repetitions=2 --benchmark_min_time=0.001 \
            --benchmark_filter='-(manyOpened|TenMillion)'
    else
        set -- --benchmark_repetitions=5
    fi
    TMPDIR="$build" "$build/bench/$program" "$@" --benchmark_report_aggregates_only=true \
        --benchmark_out_format=json --benchmark_out="$work/$out" >>"$log" 2>&1
}

echo "measuring the lamp update and the table file" >&2
# The files go to the project's disk, as werte.dat would; /tmp may be memory, where fsync is free.
step bench_table google_benchmark bench_table table.json
step table_memory measure memory.txt table_memory ${smoke:+1000}
echo "measuring a line of the log" >&2
step bench_log google_benchmark bench_log log.json

# The log of 10,000,000 changes (470 MB) is written into $build once and kept for later runs.
echo "measuring Verlauf: logs of 1,000,000 and 10,000,000 changes, repaints, cursor, figures, saving, opening by the menu" >&2
step bench_history google_benchmark bench_history history.json

echo "measuring the replay of a log" >&2
step bench_replay google_benchmark bench_replay replay.json

echo "measuring the start under Xvfb" >&2
start_xvfb() {
    # -noreset: a start that connects while the server resets after the last one ends fails.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>>"$log" &
    xvfb=$!
    tries=0
    while [ ! -s "$work/display" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
            echo "Xvfb did not start" >>"$log"
            return 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}
# Rounds alternate the programs so that a disturbance hits all of them; the first two warm up
# the caches and are not counted.
measure_starts() {
    mkdir "$work/start"
    "$build/bench/make_table" 1000 "$work/start/werte.dat"
    for round in $(seq 1 "$1"); do
        for program in portlampen bare notice; do
            case $program in
            portlampen) set -- Form1 "$build/app/portlampen" ;;
            bare) set -- bare "$build/bench/bare_window" ;;
            notice) set -- bare "$build/bench/bare_window" --notice ;;
            esac
            result=$(cd "$work/start" &&
                "$build/bench/start_wait" "$1" 300 "$2" ${3:+"$3"} 2>>"$log") || return 1
            if [ "$round" -gt 2 ]; then echo "$result" >>"$work/start-$program.txt"; fi
        done
    done
}
if step xvfb start_xvfb; then
    step start measure_starts "$([ -n "$smoke" ] && echo 3 || echo 17)"
fi

echo "measuring the CPU time of polling, seventeen times for $seconds s" >&2
step poll measure poll.txt poll_cpu "$seconds" 1000
step poll_steady measure poll-steady.txt poll_cpu "$seconds" 1000 steady
# With a line on every tick, to the project's disk as a log beside werte.dat would go.
step poll_log measure poll-log.txt poll_cpu "$seconds" 1000 log
step poll_history measure poll-history.txt poll_cpu "$seconds" 1000 history
step poll_replay measure poll-replay.txt poll_cpu "$seconds" 1000 replay
# --sample 1, a new byte on every sample or none; and its floor, a thread that only wakes as often.
step poll_sample measure poll-sample.txt poll_cpu "$seconds" 1000 sample
step poll_sample_steady measure poll-sample-steady.txt poll_cpu "$seconds" 1000 steady sample
step poll_sample_log measure poll-sample-log.txt poll_cpu "$seconds" 1000 sample log
step wake measure wake.txt wake_cpu "$seconds" 1
# The same through the program's own port reader over a library that touches no hardware, which
# also times each read of the status register; beside it, at the same time so that the machine's
# hiccups hit both, the floor of the samples' pace: the waker at the reader thread's least slack.
measure_sample_pace() {
    measure wake-least-slack.txt wake_cpu "$seconds" 1 least-slack &
    floor=$!
    measure poll-sample-port.txt poll_cpu "$seconds" 1000 sample port || {
        wait "$floor"
        return 1
    }
    wait "$floor"
}
step poll_sample_port measure_sample_pace
step poll_sample_port_steady measure poll-sample-port-steady.txt poll_cpu "$seconds" 1000 steady sample port
# --ack-interrupt on a port whose ACK never moves, against the same polling without it, in turn
# three times (once in a smoke run): either alone varies by a fifth from run to run.
measure_ack_interrupt() {
    for round in $([ -n "$smoke" ] && echo 1 || echo 1 2 3); do
        measure "poll-port-$round.txt" poll_cpu "$seconds" 1000 port &&
            measure "poll-port-ack-$round.txt" poll_cpu "$seconds" 1000 port ack || return 1
    done
}
step poll_port_ack measure_ack_interrupt

# 50 benches publishing to one broker beside the same 50 without --mqtt, and each replaying a
# record at once; ten briefly in a smoke run.
echo "measuring 50 benches on one MQTT broker for $seconds s" >&2
measure_fleet() {
    python3 "$here/bench/mqtt_fleet.py" "$build" "$seconds" ${smoke:+10 200} \
        >"$work/mqtt-fleet.txt" 2>>"$log"
}
step mqtt_fleet measure_fleet

echo "measuring the run without a window for $seconds s each" >&2
measure_without_window() {
    sh "$here/bench/no_window.sh" "$build" "$seconds" >"$work/no-window.txt" 2>>"$log"
}
step no_window measure_without_window

# A full run's figures are kept with the date and the machine; a smoke run's mean nothing.
if [ -n "$smoke" ]; then
    set -- --smoke
else
    set -- --figures "$here/bench/figures.md" --seconds "$seconds" \
        --started "$started" --loads "$work/loads.txt"
fi
python3 "$here/bench/report.py" "$work" "$failed" "$@"
