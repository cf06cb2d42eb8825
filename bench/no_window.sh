#!/bin/sh
# The run without a window against its floors, one row a line for the Performance table:
#   polling CPU (steady byte, and one changing every 10 ms) and RSS against a bare
#   QCoreApplication that only waits; the replay of a 1,000,000-change log against reading it
#   with --show-log's reader; --on-change with a command of 1 s and a byte changing every 10 ms:
#   the longest gap between two lines (each tick writes one; goal: a tick, 100 ms) and the RSS
#   at the start and the end.
# Usage: no_window.sh BUILD_DIR [SECONDS]   (60 s by default; the build has portlampen, bare_core
# and read_log)
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-60}
program=$build/app/portlampen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '7\n1\n120\n13\n' >werte.dat

# utime + stime in clock ticks, and VmRSS in kB, of a running process.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

# Runs "$@" for $seconds and prints "cpu_percent P rss_kb R". A command started with & reads
# /dev/null, not the caller's standard input: it is handed over.
measure() {
    exec 3<&0
    "$@" <&3 3<&- &
    exec 3<&-
    pid=$!
    sleep 1
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    rss=$(rss_kb "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "cpu_percent $(awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%.3f", 100 * (a - b) / hz / s }') rss_kb $rss"
}

# A byte changing every 10 ms, as values on standard input.
changing() { awk 'BEGIN { for (i = 0; ; i++) { print i % 256; fflush(); system("sleep 0.01") } }'; }

echo "bare QCoreApplication: $(measure "$build/bench/bare_core")"
echo "--no-window, steady (no port: no reading): $(measure "$program" --no-window --log steady.csv 2>/dev/null)"
changing | { echo "--no-window, changing every 10 ms: $(measure "$program" --no-window --replay - --log changing.csv 2>/dev/null)"; }

# 1,000,000 changes, 10 ms apart.
awk 'BEGIN {
    print "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps"
    for (i = 0; i < 1000000; i++) {
        ms = i * 10; s = int(ms / 1000)
        printf "2026-12-14T%02d:%02d:%02d.%03d+00:00,%d,0,1,0,0,0,\n", int(s / 3600) % 24, int(s / 60) % 60, s % 60, ms % 1000, (i % 2) * 7
    }
}' >big.csv
"$build/bench/read_log" big.csv | sed 's/^/read with --show-log'"'"'s reader: /'
start=$(date +%s.%N)
"$program" --no-window --replay big.csv --log replayed.csv 2>/dev/null
end=$(date +%s.%N)
echo "--no-window --replay: lines $(($(wc -l <replayed.csv) - 1)) seconds $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')"

changing | "$program" --no-window --replay - --log onchange.csv --on-change 'sleep 1' 2>onchange.err &
# The last command of a pipeline in the background: the program.
pid=$!
sleep 5
rss_start=$(rss_kb "$pid")
sleep "$seconds"
rss_end=$(rss_kb "$pid")
kill "$pid"
wait "$pid" 2>/dev/null || true
gap=$(awk -F, 'NR > 1 { split(substr($1, 12, 12), t, ":"); now = t[1] * 3600000 + t[2] * 60000 + t[3] * 1000
    if (NR > 2 && now - last > gap) gap = now - last; last = now } END { print gap }' onchange.csv)
echo "--on-change 'sleep 1', byte every 10 ms: lines $(($(wc -l <onchange.csv) - 1)) longest_gap_ms $gap rss_kb $rss_start -> $rss_end, runs put together: $(grep -c 'lines came' onchange.err)"
