#!/bin/bash
# The system test cases, run as root inside the emulated PC, all in one boot:
#   cases.sh PORTLAMPEN READ_STATUS
# Prints a PASS or FAIL line per case and exits 1 when any failed. Every wait is bounded, so a
# program that hangs fails its case instead of stopping the run.
set -u
. "$EMULATED_PC_LIB"
portlampen=$1
read_status=$2
# "interrupt" adds the cases of another program claiming the port in a loop and of a print
# waiting for a held port, which can leave the whole emulated PC without progress (see README).
interrupt=${3:-}
passed=0
failed=0
unset DISPLAY

# report CASE WHAT-WAS-SEEN cmd...  passes when cmd succeeds.
report() {
    local name=$1 seen=$2
    shift 2
    if "$@"; then
        echo "PASS  $name: $seen"
        passed=$((passed + 1))
    else
        echo "FAIL  $name: $seen"
        failed=$((failed + 1))
    fi
}

summary() {
    echo "the cases took ${SECONDS} s"
    echo "systest: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

contains() { grep -qiF -- "$2" <<<"$1"; }
all() { for command in "$@"; do eval "$command" || return 1; done; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# A fresh folder that USER owns, for one program's werte.dat and stderr.
scratch() {
    local dir
    dir=$(mktemp -d /tmp/case.XXXXXX) && chown "$1:" "$dir" && echo "$dir"
}

# start_as USER DIR cmd...  starts cmd as USER in DIR in the background, its output in DIR/stdout
# and DIR/stderr;
# $! is then the program's own pid.
start_as() {
    local user=$1 dir=$2
    shift 2
    (cd "$dir" && exec setpriv --reuid="$user" --regid="$user" --init-groups \
        env HOME="/home/$user" USER="$user" LOGNAME="$user" "$@" >"$dir/stdout" 2>"$dir/stderr") &
}

# Ends a program with SIGTERM, with SIGKILL when it is still there 10 s later. Waits for it
# only once it is gone: one stuck in the kernel never is.
stop() {
    kill -TERM "$1" 2>/dev/null
    wait_until 10 gone "$1" || kill -KILL "$1" 2>/dev/null
    wait_until 10 gone "$1" && wait "$1" 2>/dev/null
}

# After some failures the kernel is stuck on the port: ending the programs involved would wedge
# it. Leave everything as it is and let the guest power off.
give_up() {
    echo "the remaining cases are skipped: $1"
    summary
    exit
}

# Starts portlampen as USER, offscreen (its window is not looked at here), and sets line to the
# line about the port that it writes to stderr at start, empty when none comes. Ends it again,
# unless asked to keep it running: then started_pid is its pid.
start_line() {
    local dir
    dir=$(scratch "$1")
    start_as "$1" "$dir" env QT_QPA_PLATFORM=offscreen "$portlampen"
    started_pid=$!
    wait_until 30 grep -q '^portlampen:' "$dir/stderr"
    line=$(grep -m1 '^portlampen:' "$dir/stderr")
    [ "${2:-}" = keep ] || stop "$started_pid"
}

# portlampen --list-ports as USER, without a display; sets list_out and list_status.
list_ports() {
    list_out=$(as "$1" timeout -k 2 30 "$portlampen" --list-ports 2>&1)
    list_status=$?
}

read_as() { as "$1" timeout -k 2 30 "$read_status" 2>/dev/null; }

make_users

# No port driver yet: to programs this PC has no parallel port.
start_line alice
report "no port: line at start" "$line" contains "$line" "no parallel port"
list_ports alice
report "no port: --list-ports" "exit $list_status; $list_out" test "$list_status" = 1

# The port without ppdev (udev loads it with the port, so it is taken out again).
modprobe parport_pc && udevadm settle -t 30 && modprobe -r ppdev
start_line alice
report "ppdev not loaded: line at start" "$line" contains "$line" "modprobe ppdev"
list_ports alice
report "ppdev not loaded: --list-ports" "exit $list_status; $list_out" \
    all '[ "$list_status" = 1 ]' 'contains "$list_out" "modprobe ppdev"'
register=$(inb 0x379)
read=$(timeout -k 2 30 "$read_status" 2>/dev/null)
start_line root
report "ppdev not loaded, root: raw I/O" "read $read, inb 0x379 $register; $line" \
    all '[ "$read" = "$register" ]' 'contains "$line" "raw"'

# A run without a window started now, before ppdev, looks for the port again and reads it once
# ppdev is loaded, without a restart. Its table lights all five lamps for 216.
late=$(scratch alice)
printf '216\n12345\n' >"$late/werte.dat"
chown alice: "$late/werte.dat"
start_as alice "$late" "$portlampen" --no-window --log "$late/inputs.csv"
late_pid=$!
wait_until 30 grep -q '^portlampen:' "$late/stderr"
late_start=$(grep -m1 '^portlampen:' "$late/stderr")

load_port_drivers
late_reads() { grep -q ',216,[01,]*,12345$' "$late/inputs.csv"; }
wait_until 30 late_reads
late_line=$(grep -m1 'can be read now' "$late/stderr")
stop "$late_pid"
late_status=$?
report "ppdev loaded after the start: the run without a window reads the port" \
    "$late_start; then $late_line; exit $late_status; log $(tail -n 2 "$late/inputs.csv" | tr '\n' ' ')" \
    all 'contains "$late_start" "modprobe ppdev"' \
    'contains "$late_line" "the port can be read now: reading parport0 at 0x378 through /dev/parport0 (ppdev)"' \
    late_reads '[ "$late_status" = 0 ]'

# werte.dat of a mode that shuts its user out: the run says why, and lights nothing.
dir=$(scratch alice)
printf '7\n1\n' >"$dir/werte.dat"
chown alice: "$dir/werte.dat"
chmod 000 "$dir/werte.dat"
out=$(cd "$dir" && printf '7\n' | as alice timeout -k 2 30 "$portlampen" --no-window --replay - \
    2>&1 >"$dir/stdout")
report "werte.dat of mode 000: the reason said, no lamp lit" "$out; log $(tail -n 1 "$dir/stdout")" \
    all 'contains "$out" "cannot read werte.dat in $dir: Permission denied; no lamps light"' \
    'grep -q "^[^,]*,7,[01,]*,$" "$dir/stdout"'

for user in root alice; do
    register=$(inb 0x379)
    read=$(read_as "$user")
    report "status read as $user" "read $read, inb 0x379 $register" test "$read" = "$register"
done
start_line alice
list_ports alice
report "alice: line at start, --list-ports" "$line; exit $list_status; $list_out" \
    all 'contains "$line" ppdev' '[ "$list_status" = 0 ]' \
    'contains "$list_out" parport0' 'contains "$list_out" 0x378' 'contains "$list_out" /dev/parport0'

# Paths that lead to the device file name its port, as the file's own name does.
ln -sfn /dev/parport0 /dev/lpt0
for wanted in /dev/lpt0 /dev/./parport0; do
    dir=$(scratch alice)
    start_as alice "$dir" env QT_QPA_PLATFORM=offscreen "$portlampen" --port "$wanted"
    pid=$!
    wait_until 30 grep -q '^portlampen:' "$dir/stderr"
    line=$(grep -m1 '^portlampen:' "$dir/stderr")
    stop "$pid"
    report "--port $wanted" "$line" all 'contains "$line" ppdev' '! contains "$line" "no parallel"'
done
rm -f /dev/lpt0

start_line bob
report "user outside lp: line at start" "$line" \
    all 'contains "$line" "usermod -aG lp"' 'contains "$line" "log in"'
list_ports bob
report "user outside lp: --list-ports" "exit $list_status; $list_out" \
    all '[ "$list_status" = 1 ]' 'contains "$list_out" "usermod -aG lp"'

dir=$(scratch alice)
out=$(cd "$dir" && as alice env QT_QPA_PLATFORM=offscreen timeout -k 2 30 "$portlampen" \
    --port parport1 2>&1)
status=$?
report "--port parport1 (there is none)" "exit $status; $out; werte.dat $(ls "$dir")" \
    all '[ "$status" = 2 ]' 'contains "$out" parport0' '[ ! -e "$dir/werte.dat" ]'

# Another program holds the port: nothing of ours may wait for it, nor make the holder wait.
"$EMULATED_PC_BIN/claim_port" /dev/parport0 >/tmp/claim.out 2>&1 &
holder=$!
wait_until 10 grep -q claimed /tmp/claim.out
holder_name=$(cat /proc/sys/dev/parport/parport0/devices/active)
list_ports alice
report "held: --list-ports" "holder $holder_name; exit $list_status; $list_out" \
    all '[ "$list_status" = 1 ]' 'contains "$list_out" "$holder_name"'
read=$(read_as alice)
# The window shows such a read as 255.
report "held: a read gives no reading" "read ${read:-nothing}" test "$read" = "no reading"
start_line alice keep
report "held: line at start" "$line" contains "$line" "$holder_name"
kill -TERM "$holder"
wait_until 10 gone "$holder" && holder_seen="it ended" || holder_seen="it hangs"
report "held: the holder still releases the port and ends while portlampen runs" \
    "$holder_seen" gone "$holder"
gone "$holder" || give_up "the holder is stuck in the kernel"
stop "$started_pid"
stop "$holder"

# Two copies side by side under X, both reading. A table row for the port's value (216 once
# parport_pc has set the port up) lights all five lamps, so red lamps show that a copy reads.
# The table is in the form a save writes (the grid keeps an empty row after the last one), so
# a save must give back the same bytes.
table='216\r\n12345\r\n\r\n\r\n'
export DISPLAY=:42
Xvfb :42 -ac -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wait_until 30 xdotool getdisplaygeometry >/dev/null 2>&1

# Starts portlampen as alice in DIR with ARGS, answers its start-up notice and moves its window
# to X,0; sets copy_pid, and copy_window when the window came up.
start_copy() {
    local dir=$1 x=$2 notice
    start_as alice "$dir" "$portlampen" "${@:3}"
    copy_pid=$!
    copy_window=
    notice=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$copy_pid" \
        --name '^Portlampen$' | head -n 1)
    [ -n "$notice" ] && xdotool windowfocus --sync "$notice" key Return
    copy_window=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$copy_pid" \
        --name '^Form1$' | head -n 1)
    [ -n "$copy_window" ] && xdotool windowmove --sync "$copy_window" "$x" 0
}

click_lesen() { xdotool mousemove --window "$1" 208 216 click 1; }

# A lit lamp's red, from the program's own LampRed (0xAARRGGBB), as ImageMagick writes a pixel.
lamp_red=$(sed -n 's/.*LampRed = 0x[0-9a-fA-F]\{2\}\([0-9a-fA-F]\{6\}\);.*/#\1/p' \
    "$(dirname "$0")/../vocabulary/lamp_red.h" | tr 'a-f' 'A-F')
[ -n "$lamp_red" ] || { echo "cases.sh: no LampRed in vocabulary/lamp_red.h" >&2; exit 2; }
# Red pixels in the row of lamps: about 1700 for each lit lamp.
red_pixels() {
    import -window "$1" -crop 320x50+200+72 -depth 8 txt:- 2>/dev/null | grep -c "$lamp_red"
}
# Both keep the count they saw in red, so a report shows what the check saw.
all_lamps_lit() { red=$(red_pixels "$1") && [ "$red" -gt 8000 ]; }
all_lamps_out() { [ -n "$1" ] && red=$(red_pixels "$1") && [ "$red" -eq 0 ]; }

# Whether copy c waits inside the kernel, where no signal ends it.
copy_c_stuck() { grep -q '^State:[[:space:]]*D' "/proc/$pid_c/status" 2>/dev/null; }

# Starts copy a or b at X with ARGS, ticks its "lesen" and reports whether it came up and reads.
start_reading_copy() {
    local copy=$1 dir
    dir=$(scratch alice)
    printf "$table" >"$dir/werte.dat"
    chown alice: "$dir/werte.dat"
    start_copy "$dir" "${@:2}"
    eval "dir_$copy=\$dir pid_$copy=\$copy_pid window_$copy=\$copy_window"
    report "two copies: copy $copy comes up" "window ${copy_window:-none}" test -n "$copy_window"
    red=
    [ -n "$copy_window" ] && click_lesen "$copy_window" &&
        wait_until 20 all_lamps_lit "$copy_window"
    report "two copies: copy $copy reads (all lamps lit for 216)" "${red:-no} red pixels" \
        [ "${red:-0}" -gt 8000 ]
}

# Prints in how many of 20 looks, a tenth of a second apart, WINDOW shows all lamps lit.
lit_looks() {
    local look lit=0
    for look in {1..20}; do
        all_lamps_lit "$1" && lit=$((lit + 1))
        sleep 0.1
    done
    echo "$lit"
}

data_before=$(inb 0x378)
# The first also samples, so close together that it keeps its turn between samples while alone.
start_reading_copy a 0 --sample 2
# The second starts while the first reads, and must get its turns.
start_reading_copy b 600

# Their reads meet now and then: one waits for the other's turn instead of showing 255.
looks_a=$(lit_looks "$window_a") looks_b=$(lit_looks "$window_b")
report "two copies read side by side" "all lamps lit in $looks_a of 20 looks at a, $looks_b at b" \
    all '[ "$looks_a" = 20 ]' '[ "$looks_b" = 20 ]'
for copy in a b; do
    eval "window=\$window_$copy"
    [ -n "$window" ] && click_lesen "$window"
done
data_after=$(inb 0x378)
report "data register unchanged" "inb 0x378 $data_before before, $data_after after reading" \
    test "$data_before" = "$data_after"

# Printing while both copies run with "lesen" not ticked.
modprobe lp && udevadm settle -t 30
if timeout 30 sh -c 'printf x >/dev/lp0'; then
    report "printing to /dev/lp0 while not reading" \
        "port output '$(cat "$EMULATED_PC_PARALLEL_OUT")'" \
        test "$(cat "$EMULATED_PC_PARALLEL_OUT")" = x
else
    report "printing to /dev/lp0 while not reading" "the print did not finish in 30 s" false
    give_up "a killed print that waited for a held port wedges the kernel once the holder goes"
fi

# Both copies save on SIGTERM: their table files are removed first, so each must write anew.
rm -f "$dir_a/werte.dat" "$dir_b/werte.dat"
start=$EPOCHREALTIME
kill -TERM "$pid_a" "$pid_b"
for copy in a b; do
    eval "pid=\$pid_$copy dir=\$dir_$copy"
    wait_until 10 gone "$pid" && wait "$pid"
    status=$?
    took=$(((${EPOCHREALTIME/./} - ${start/./}) / 1000))
    report "two copies: copy $copy saves and ends on SIGTERM" \
        "exit $status, gone ${took} ms after the signal; werte.dat $(od -An -c "$dir/werte.dat" 2>&1 | tr -s ' ')" \
        all 'gone "$pid"' '[ "$status" = 0 ]' 'cmp -s "$dir/werte.dat" <(printf "$table")'
    stop "$pid"
done

. "$(dirname "$0")/ack_interrupt_cases.sh"

# Another program takes the port while a copy reads, and gives it back. ppdev serves one call at a
# time and a claim that waits holds up all the others: a claim that lands in the moment the copy
# holds the port for a read can leave both stuck, so this comes last.
dir_c=$(scratch alice)
printf "$table" >"$dir_c/werte.dat"
chown alice: "$dir_c/werte.dat"
start_copy "$dir_c" 0
pid_c=$copy_pid window_c=$copy_window
red=
[ -n "$window_c" ] && click_lesen "$window_c" && wait_until 20 all_lamps_lit "$window_c"
report "copy c reads" "${red:-no} red pixels" [ "${red:-0}" -gt 8000 ]

"$EMULATED_PC_BIN/claim_port" /dev/parport0 >/tmp/claim.out 2>&1 &
holder=$!
if wait_until 10 grep -q claimed /tmp/claim.out; then
    wait_until 20 all_lamps_out "$window_c"
    report "held while copy c reads: reads give 255, lamps out" "${red:-no} red pixels" \
        [ "${red:-1}" -eq 0 ]
    kill -TERM "$holder"
    wait_until 20 all_lamps_lit "$window_c"
    report "released again: copy c reads 216 again" "${red:-no} red pixels" \
        [ "${red:-0}" -gt 8000 ]
else
    report "held while copy c reads: reads give 255, lamps out" "the claim waited 10 s" false
    kill -TERM "$holder"
fi
wait_until 10 gone "$holder" && ! copy_c_stuck ||
    give_up "the holder or copy c is stuck in the kernel"

rm -f "$dir_c/werte.dat"
kill -TERM "$pid_c"
wait_until 10 gone "$pid_c" && wait "$pid_c"
status=$?
report "copy c saves and ends on SIGTERM after that" \
    "exit $status; werte.dat $(od -An -c "$dir_c/werte.dat" 2>&1 | tr -s ' ')" \
    all 'gone "$pid_c"' '[ "$status" = 0 ]' 'cmp -s "$dir_c/werte.dat" <(printf "$table")'
stop "$pid_c"

# A strobe makes the emulated port's status go 0x58, 0x18 and back to 0xd8 over the next reads
# (here, after the print, whose output would get the strobe's byte): a run that samples every
# millisecond, stopped or killed 10 ms after it, has the three changes in its log, written as
# they were read rather than at the next tick.
for signal in TERM KILL; do
    dir=$(scratch alice)
    start_as alice "$dir" "$portlampen" --no-window --sample 1 --log "$dir/inputs.csv"
    pid=$!
    wait_until 30 grep -q '^portlampen:' "$dir/stderr"
    sleep 1
    control=$(inb 0x37a)
    outb 0x37a $((control | 1))
    outb 0x37a "$control"
    sleep 0.01
    kill -"$signal" "$pid"
    wait_until 10 gone "$pid" && wait "$pid" 2>/dev/null
    values=$(tail -n +2 "$dir/inputs.csv" | cut -d, -f2 | tr '\n' ' ')
    report "--sample 1, SIG$signal 10 ms after a strobe: its changes in the log" "values $values" \
        test "$values" = "216 88 24 216 "
done

# The claims in a loop have once left the whole emulated PC without progress before any
# interrupt (a kernel stall, as after the interrupts below), and so has a print handed the port
# by a run that held it, so they run only when asked for.
if [ "$interrupt" != interrupt ]; then
    echo "the cases of another program claiming in a loop and of a print waiting for a held port are left out (cases.sh ... interrupt)"
    stop "$xvfb"
    summary
    exit
fi

print_while_held

# Another program claims the port again and again, as a polling tool does, while copy d reads.
# A claim of it that lands while copy d holds the port for a read waits inside ppdev and holds up
# every other ppdev call, copy d's next one included, until that program is interrupted; copy d
# reads on a thread of its own, so its window goes on. The number of claims until such a hang is
# reported. This comes last, as a kernel that stays stuck would stop the cases after it.
dir_d=$(scratch alice)
printf "$table" >"$dir_d/werte.dat"
chown alice: "$dir_d/werte.dat"
start_copy "$dir_d" 0
pid_d=$copy_pid window_d=$copy_window
red=
[ -n "$window_d" ] && click_lesen "$window_d" && wait_until 20 all_lamps_lit "$window_d"
report "copy d reads" "${red:-no} red pixels" [ "${red:-0}" -gt 8000 ]

# Whether a thread of copy d waits inside the kernel, where no signal reaches it.
copy_d_hangs() { grep -qs '^State:[[:space:]]*D' /proc/"$pid_d"/task/*/status; }
# Starts the claiming program and waits up to 60 s for copy d's read to hang; sets hang_seen.
claim_until_a_hang() {
    "$EMULATED_PC_BIN/claim_port" /dev/parport0 loop >/tmp/loop.out 2>&1 &
    looper=$!
    looper_start=$SECONDS
    wait_until 60 copy_d_hangs && hang_seen="a read hung after $((SECONDS - looper_start)) s" ||
        hang_seen="no read hung in 60 s"
}
# Interrupts the claiming program as a user would (Ctrl+C); sets claims to what it reports.
interrupt_claims() {
    kill -INT "$looper"
    wait_until 10 gone "$looper" && wait "$looper" 2>/dev/null
    claims=$(grep -o '^[0-9]* claims' /tmp/loop.out)
}
grid() { import -window "$window_d" -crop 137x300+24+0 -depth 8 txt:- 2>/dev/null | md5sum; }
# SIGTERM while a read hangs: the table is saved and the window gone within 5 s.
sigterm_saves_while_hung() {
    rm -f "$dir_d/werte.dat"
    local start=$EPOCHREALTIME
    kill -TERM "$pid_d"
    wait_until 5 eval '[ -s "$dir_d/werte.dat" ] && ! xdotool search --onlyvisible --pid "$pid_d" >/dev/null 2>&1'
    local took=$(((${EPOCHREALTIME/./} - ${start/./}) / 1000))
    report "claims in a loop: SIGTERM saves and closes the window within 5 s" \
        "$hang_seen; ${took} ms; werte.dat $(od -An -c "$dir_d/werte.dat" 2>&1 | tr -s ' \n' ' ')" \
        all '[ "$took" -lt 5000 ]' 'cmp -s -n 12 "$dir_d/werte.dat" <(printf "$table")'
}

claim_until_a_hang
grid_before=$(grid)
xdotool mousemove --window "$window_d" 301 140 click 1
sleep 1
grid_after=$(grid)
report "claims in a loop: a click on + adds a row within a second" \
    "$hang_seen; the grid $([ "$grid_before" != "$grid_after" ] && echo changed || echo "did not change")" \
    test "$grid_before" != "$grid_after"
wait_until 5 grep -q 'has hung' "$dir_d/stderr"
# The claiming program is root's: alice's copy cannot see it, and names nothing else instead.
report "claims in a loop: a hung read is said on stderr" "$hang_seen; $(grep -m1 'has hung' "$dir_d/stderr")" \
    all 'copy_d_hangs' 'grep -q "ending that program frees both" "$dir_d/stderr"' \
    'grep -q "(which program waits cannot be seen from this user; the port is held by" "$dir_d/stderr"'
interrupt_claims
red=
wait_until 20 all_lamps_lit "$window_d"
report "claims interrupted after ${claims:-?}: copy d reads 216 again" \
    "${red:-no} red pixels; $(grep -m1 'come back' "$dir_d/stderr")" \
    all '[ "${red:-0}" -gt 8000 ]' 'grep -q "come back again" "$dir_d/stderr"'
copy_d_hangs && give_up "copy d stays stuck in the kernel after the claims ended"

# The process itself ends once the claiming program is interrupted.
claim_until_a_hang
sigterm_saves_while_hung
interrupt_claims
wait_until 10 gone "$pid_d" && wait "$pid_d"
status=$?
report "claims interrupted after ${claims:-?}: copy d ends, exit 0" \
    "exit $status" all 'gone "$pid_d"' '[ "$status" = 0 ]'
gone "$pid_d" || give_up "copy d stays stuck in the kernel"
stop "$xvfb"

summary
