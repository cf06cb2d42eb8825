# The cases of --ack-interrupt, sourced by cases.sh once lp is loaded and Xvfb runs on $DISPLAY,
# with nothing on the port: the interrupts a run records against the kernel's count, without a
# window and in "Verlauf", and a port without an IRQ. A print while the port is held comes when
# asked for (print_while_held, see there). Uses cases.sh's report, scratch, start_as, start_copy,
# click_lesen, stop, gone and give_up.

# The kernel's count of parport0's interrupts, over all CPUs.
parport_interrupts() {
    awk '$NF == "parport0" { for (i = 2; i < NF; i++) if ($i ~ /^[0-9]+$/) n += $i }
        END { print n + 0 }' /proc/interrupts
}

held_by_ppdev() { grep -q '^ppdev' /proc/sys/dev/parport/parport0/devices/active; }
port_free() { [ "$(cat /proc/sys/dev/parport/parport0/devices/active)" = none ]; }

# What pandas reads in a log, from its line FROM on (the first is 1): the sum of its column
# ack_interrupts, its lines with a count and all its lines, then for the whole log the type of
# its times and its values one after another without repeats.
pandas_counts() {
    /usr/bin/python3 - "$1" "${2:-1}" <<'EOF'
import sys
import pandas as pd
log = pd.read_csv(sys.argv[1], dtype={"lamps": "string"}, parse_dates=["time"])
counts = log["ack_interrupts"].iloc[int(sys.argv[2]) - 1:]
values = log["value"][log["value"] != log["value"].shift()]
print(int(counts.sum()), int((counts > 0).sum()), len(counts),
      str(log["time"].dtype).replace(" ", ""), "/".join(str(v) for v in values))
EOF
}

# The interrupts of each wake-up in a log, in order, one a line.
wake_ups() {
    /usr/bin/python3 - "$1" "${2:-}" <<'EOF'
import sys
import pandas as pd
log = pd.read_csv(sys.argv[1], dtype={"lamps": "string"}, parse_dates=["time"])
if sys.argv[2]:
    log = log[log["time"] >= pd.Timestamp(sys.argv[2])]
for count in log["ack_interrupts"][log["ack_interrupts"] > 0]:
    print(count)
EOF
}

# Claiming the port writes its control register, and QEMU's port raises an interrupt for such a
# write while its interrupt is on: a run's first line may count one, and one may come while the
# library probes the port at start, before the run holds it. So the kernel's count is taken
# once the run holds the port and has logged its first line; sets before, and from to the log's
# next line.
settled() {
    wait_until 30 held_by_ppdev && wait_until 10 test -s "$1" && sleep 1
    before=$(parport_interrupts)
    from=$(wc -l <"$1")
}

# The last byte the port printed (the strobes print the data register too).
last_printed() { tail -c 1 "$EMULATED_PC_PARALLEL_OUT"; }

table_in() {
    printf "$table" >"$1/werte.dat"
    chown alice: "$1/werte.dat"
}

# Saves what "Verlauf" WINDOW of the program PID holds, all of it, through its own "Speichern
# unter …" under NAME in the program's folder DIR, as a user does; fails when no file came.
save_verlauf() {
    local window=$1 pid=$2 dir=$3 name=$4 dialog
    # A key sent along with the focus can be lost while the window takes it; Home must have
    # shown all before the save, or the save has only the latest minute.
    xdotool windowfocus --sync "$window" && sleep 1 && xdotool key Home && sleep 1 &&
        xdotool key ctrl+s
    dialog=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$pid" \
        --name '^Speichern unter' | head -n 1)
    [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" type --delay 30 "$name" &&
        xdotool key --delay 100 Return && wait_until 20 test -s "$dir/$name"
}

# Without a window, --sample off: 1,000 strobes at uneven gaps; the log's column sums up to the
# kernel's count, and the log opens in --show-log (its export too) and in pandas.
dir=$(scratch alice)
table_in "$dir"
at_start=$(parport_interrupts)
start_as alice "$dir" "$portlampen" --no-window --ack-interrupt --log "$dir/acks.csv"
pid=$!
settled "$dir/acks.csv"
strobes=$("$EMULATED_PC_BIN/strobe_ack" 1000)
sleep 1
stop "$pid"
status=$?
after=$(parport_interrupts)
kernel=$((after - before))
said=$(grep '^portlampen:' "$dir/stderr" | tr '\n' ' ')
read -r logged wakeups lines times _ < <(pandas_counts "$dir/acks.csv" "$from" 2>&1)
read -r whole _ < <(pandas_counts "$dir/acks.csv" 2>&1)
report "--ack-interrupt without a window: the log sums up to the kernel's count" \
    "$strobes; /proc/interrupts $before once held, $after after: $kernel; pandas from line $from: $logged in $wakeups wake-ups, $lines lines; whole run: kernel $((after - at_start)), log $whole; time $times; exit $status; stderr: $said" \
    all '[ "$kernel" = 1000 ]' '[ "$logged" = "$kernel" ]' '[ "$status" = 0 ]' \
    'contains "$times" datetime64' \
    'contains "$said" "each interrupt of parport0 (IRQ 7) on pin 10"' \
    'contains "$said" "print jobs wait"'
port_free || give_up "the run without a window left the port held"

# Qt's offscreen platform says a thing or two of its own on standard error; the program nothing.
shown=$(cd "$dir" && as alice env QT_QPA_PLATFORM=offscreen timeout -k 2 10 "$portlampen" \
    --show-log acks.csv 2>&1)
shown_status=$?
shown=$(grep '^portlampen:' <<<"$shown")
exported=$(cd "$dir" && as alice timeout -k 2 30 "$portlampen" --show-log acks.csv \
    --export back.csv 2>&1)
read -r back _ back_lines _ < <(pandas_counts "$dir/back.csv" 2>&1)
report "--ack-interrupt: the log opens in --show-log and its export keeps every interrupt" \
    "--show-log: timeout's $shown_status, said '${shown}'; export: '${exported}' $back in $back_lines lines (the log $whole)" \
    all '[ "$shown_status" = 124 ]' '[ -z "$shown" ]' '[ -z "$exported" ]' '[ "$back" = "$whole" ]'

# With the window: "lesen" ticked holds the port, "Verlauf" marks the wake-ups, unticked lets go.
# What "Verlauf" holds is what its own "Speichern unter …" writes.
dir=$(scratch alice)
table_in "$dir"
start_copy "$dir" 0 --ack-interrupt --history --log "$dir/acks.csv"
pid=$copy_pid
verlauf=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Verlauf$' |
    head -n 1)
at_start=$(parport_interrupts)
[ -n "$copy_window" ] && click_lesen "$copy_window" && settled "$dir/acks.csv"
held=$(cat /proc/sys/dev/parport/parport0/devices/active)
strobes=$("$EMULATED_PC_BIN/strobe_ack" 1000)
sleep 2
[ -n "$copy_window" ] && click_lesen "$copy_window"
wait_until 10 port_free
after=$(parport_interrupts)
kernel=$((after - before))
said=$(grep '^portlampen:' "$dir/stderr" | tr '\n' ' ')
read -r logged wakeups lines _ < <(pandas_counts "$dir/acks.csv" "$from" 2>&1)
read -r whole whole_wakeups _ < <(pandas_counts "$dir/acks.csv" 2>&1)
report "--ack-interrupt with the window: held while \"lesen\" is ticked, each interrupt in the log" \
    "held by ${held:-nobody}; $strobes; /proc/interrupts $before once held, $after after: $kernel; pandas from line $from: $logged in $wakeups wake-ups, $lines lines; whole run: kernel $((after - at_start)), log $whole in $whole_wakeups wake-ups; free after unticking: $(cat /proc/sys/dev/parport/parport0/devices/active); stderr: $said" \
    all 'contains "$held" ppdev' '[ "$kernel" = 1000 ]' '[ "$logged" = "$kernel" ]' port_free

shown=
[ -n "$verlauf" ] && save_verlauf "$verlauf" "$pid" "$dir" gezeigt.csv
read -r shown shown_wakeups shown_lines _ < <(pandas_counts "$dir/gezeigt.csv" 2>&1)
# The strobes' wake-ups, from the first line after the port was held, as the log's are counted
# above. Those of the claim itself (QEMU's port raises two there) may reach "Verlauf" before the
# tick's first reading, and are left out of this comparison.
held_since=$(sed -n "$((from + 1))p" "$dir/acks.csv" | cut -d, -f1)
wake_ups "$dir/acks.csv" "$held_since" >"$dir/logged-wake-ups"
wake_ups "$dir/gezeigt.csv" "$held_since" >"$dir/shown-wake-ups"
strobed=$(awk '{ n += $1 } END { print n + 0 }' "$dir/shown-wake-ups")
cmp -s "$dir/logged-wake-ups" "$dir/shown-wake-ups" && alike=alike || alike="not alike"
# The marks are drawn in the highlight's colour, Qt's default palette's here (the chosen row's
# label has it too); the picture stays in the build folder to be looked at.
[ -n "$verlauf" ] && import -window "$verlauf" "$dir/verlauf.png" 2>/dev/null &&
    cp "$dir/verlauf.png" "$PWD/verlauf-ack-interrupt.png"
marked=$(convert "$dir/verlauf.png" -fill black +opaque '#308CC6' -fill white -opaque '#308CC6' \
    -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
report "--ack-interrupt with the window: \"Verlauf\" holds every wake-up of the strobes" \
    "\"Verlauf\" saved as CSV: ${shown:-nothing} in ${shown_wakeups:-?} wake-ups, ${shown_lines:-?} lines; since the port was held ${strobed:-?}, their counts one by one $alike those of the log ($whole in $whole_wakeups wake-ups, $logged of them once held, as the kernel's $kernel); ${marked:-no} pixels of the marks' colour (verlauf-ack-interrupt.png)" \
    all '[ -n "$verlauf" ]' '[ "$strobed" = "$kernel" ]' '[ "$alike" = alike ]'
stop "$pid"

# A port without an IRQ: said with what helps, and sampling still reads a strobe's values.
list_ports alice
with_irq=$list_out
modprobe -r lp ppdev parport_pc && modprobe parport_pc io=0x378 irq=none && modprobe ppdev &&
    udevadm settle -t 30 && wait_until 30 eval '[ "$(stat -c %G /dev/parport0 2>/dev/null)" = lp ]'
irq=$(cat /proc/sys/dev/parport/parport0/irq 2>&1)
list_ports alice
dir=$(scratch alice)
table_in "$dir"
start_as alice "$dir" "$portlampen" --no-window --ack-interrupt --sample 5 --log "$dir/acks.csv"
pid=$!
wait_until 30 grep -q 'no interrupt' "$dir/stderr"
sleep 1
"$EMULATED_PC_BIN/strobe_ack" 1 >/dev/null
sleep 1
stop "$pid"
status=$?
said=$(grep '^portlampen:' "$dir/stderr" | tr '\n' ' ')
read -r logged _ lines _ values < <(pandas_counts "$dir/acks.csv" 2>&1)
report "a port without an IRQ: --list-ports says so, --ack-interrupt says what helps, samples go on" \
    "irq $irq; --list-ports '$list_out' (with IRQ 7: '$with_irq'); exit $status; stderr: $said; pandas: values ${values:-none}, ${logged:-?} interrupts in $lines lines" \
    all '[ "$irq" = -1 ]' 'contains "$list_out" "irq=none"' 'contains "$with_irq" "irq=7"' \
    'contains "$said" "parport0 at 0x378 has no interrupt"' \
    'contains "$said" "modprobe parport_pc io=0x378 irq=7"' 'contains "$said" "BIOS"' \
    '[ "$status" = 0 ]' 'contains "$values" "216/88/24/216"' '[ "$logged" = 0 ]'
modprobe -r ppdev parport_pc && load_port_drivers && modprobe lp && udevadm settle -t 30
irq=$(cat /proc/sys/dev/parport/parport0/irq 2>&1)
[ "$irq" = 7 ] || give_up "parport_pc came back with irq $irq instead of 7"

# A print while a run holds the port waits, and prints once "lesen" is unticked or the program
# ends. That handover has left the kernel stuck within a few tries, with claim_port holding the
# port as well as with portlampen: the holder's PPRELEASE does not come back, lp is given the
# port and the print sleeps on. So these run only when asked for, beside the other cases that
# can stop the emulated PC.
print_while_held() {
    local dir pid held print waited status
    dir=$(scratch alice)
    table_in "$dir"
    start_copy "$dir" 0 --ack-interrupt
    pid=$copy_pid
    [ -n "$copy_window" ] && click_lesen "$copy_window" && wait_until 20 held_by_ppdev
    held=$(cat /proc/sys/dev/parport/parport0/devices/active)
    printf p >/dev/lp0 &
    print=$!
    sleep 3
    waited=$(gone "$print" && echo "printed at once" || echo "waits")
    [ -n "$copy_window" ] && click_lesen "$copy_window"
    wait_until 20 gone "$print" && wait "$print"
    report "--ack-interrupt: a print waits while \"lesen\" is ticked, and prints once it is unticked" \
        "held by ${held:-nobody}; the print $waited; then it $(gone "$print" && echo ended || echo "still waits"), the port printed '$(last_printed)'" \
        all 'contains "$held" ppdev' '[ "$waited" = waits ]' 'gone "$print"' '[ "$(last_printed)" = p ]'
    gone "$print" || give_up "a print still waits for the port"
    stop "$pid"

    dir=$(scratch alice)
    table_in "$dir"
    start_as alice "$dir" "$portlampen" --no-window --ack-interrupt --log "$dir/acks.csv"
    pid=$!
    wait_until 30 held_by_ppdev
    held=$(cat /proc/sys/dev/parport/parport0/devices/active)
    printf q >/dev/lp0 &
    print=$!
    sleep 3
    waited=$(gone "$print" && echo "printed at once" || echo "waits")
    stop "$pid"
    status=$?
    wait_until 20 gone "$print" && wait "$print"
    report "--ack-interrupt without a window: a print waits, and prints once the program ends" \
        "held by ${held:-nobody}; the print $waited; the program ended with $status; the print $(gone "$print" && echo ended || echo "still waits"), the port printed '$(last_printed)'" \
        all 'contains "$held" ppdev' '[ "$waited" = waits ]' '[ "$status" = 0 ]' 'gone "$print"' \
        '[ "$(last_printed)" = q ]'
    gone "$print" || give_up "a print still waits for the port"
}
