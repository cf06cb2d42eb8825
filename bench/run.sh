#!/bin/sh
# Builds portlampen in release mode with its benchmarks, measures it against floors and a bare
# Qt window, and prints one table of ratios beside their goals. Polling is measured four times
# for $1 seconds (60 by default); the rest takes about two minutes. Logs go to build-bench/bench.log.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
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
    bench_replay table_memory make_table bare_window poll_cpu start_wait wake_cpu >>"$log" 2>&1

work=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "measuring the lamp update and the table file" >&2
# The files go to the project's disk, as werte.dat would; /tmp may be memory, where fsync is free.
TMPDIR="$build" "$build/bench/bench_table" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json \
    --benchmark_out="$work/table.json" >>"$log" 2>&1
"$build/bench/table_memory" >"$work/memory.txt" 2>>"$log"
echo "measuring a line of the log" >&2
TMPDIR="$build" "$build/bench/bench_log" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json \
    --benchmark_out="$work/log.json" >>"$log" 2>&1

# The log of 10,000,000 changes (470 MB) is written into $build once and kept for later runs.
echo "measuring Verlauf: logs of 1,000,000 and 10,000,000 changes, repaints, cursor, figures, saving" >&2
TMPDIR="$build" "$build/bench/bench_history" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json \
    --benchmark_out="$work/history.json" >>"$log" 2>&1

echo "measuring the replay of a log" >&2
TMPDIR="$build" "$build/bench/bench_replay" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json \
    --benchmark_out="$work/replay.json" >>"$log" 2>&1

echo "measuring the start under Xvfb" >&2
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>>"$log" &
xvfb=$!
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "Xvfb did not start; see $log" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir "$work/start"
"$build/bench/make_table" 1000 "$work/start/werte.dat"
# Rounds alternate the programs so that a disturbance hits all of them; the first two warm up
# the caches and are not counted.
for round in $(seq 1 17); do
    for program in portlampen bare notice; do
        case $program in
        portlampen) set -- Form1 "$build/app/portlampen" ;;
        bare) set -- bare "$build/bench/bare_window" ;;
        notice) set -- bare "$build/bench/bare_window" --notice ;;
        esac
        result=$(cd "$work/start" && "$build/bench/start_wait" "$1" 300 "$2" ${3:+"$3"} 2>>"$log")
        if [ "$round" -gt 2 ]; then echo "$result" >>"$work/start-$program.txt"; fi
    done
done

echo "measuring the CPU time of polling, eleven times for $seconds s" >&2
"$build/bench/poll_cpu" "$seconds" 1000 >"$work/poll.txt" 2>>"$log"
"$build/bench/poll_cpu" "$seconds" 1000 steady >"$work/poll-steady.txt" 2>>"$log"
# With a line on every tick, to the project's disk as a log beside werte.dat would go.
TMPDIR="$build" "$build/bench/poll_cpu" "$seconds" 1000 log >"$work/poll-log.txt" 2>>"$log"
"$build/bench/poll_cpu" "$seconds" 1000 history >"$work/poll-history.txt" 2>>"$log"
"$build/bench/poll_cpu" "$seconds" 1000 replay >"$work/poll-replay.txt" 2>>"$log"
# --sample 1, a new byte on every sample or none; and its floor, a thread that only wakes as often.
"$build/bench/poll_cpu" "$seconds" 1000 sample >"$work/poll-sample.txt" 2>>"$log"
"$build/bench/poll_cpu" "$seconds" 1000 steady sample >"$work/poll-sample-steady.txt" 2>>"$log"
TMPDIR="$build" "$build/bench/poll_cpu" "$seconds" 1000 sample log >"$work/poll-sample-log.txt" 2>>"$log"
"$build/bench/wake_cpu" "$seconds" 1 >"$work/wake.txt" 2>>"$log"
# The same through the program's own port reader over a library that touches no hardware.
"$build/bench/poll_cpu" "$seconds" 1000 sample port >"$work/poll-sample-port.txt" 2>>"$log"
"$build/bench/poll_cpu" "$seconds" 1000 steady sample port >"$work/poll-sample-port-steady.txt" 2>>"$log"

python3 "$here/bench/report.py" "$work"
