#!/bin/sh
# The README's first command as a newcomer meets it: the repository's files in a folder of their
# own (what a fresh clone holds, with this work tree's edits), a new home, an X server with a
# window manager. `sh scripts/start.sh` builds the program there and, as no port can be read,
# starts the demo: its notice shows, Return opens Form1 and "Verlauf", and closing Form1 ends
# the run with status 0. A screenshot of the two windows is left in build/first-start.png.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
xvfb=""
wm=""
started=""
cleanup() {
    for pid in $started $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
say() { echo "first start: $*"; }
fail() {
    say "FAIL: $*"
    [ -s "$work/start.err" ] && tail -n 20 "$work/start.err"
    exit 1
}
# Waits up to $1 seconds for a visible window whose title is exactly $2 and prints its id; fails
# at once when the run has ended.
window() {
    timeout "$1" sh -c 'until xdotool search --onlyvisible --name "^$0\$" 2>/dev/null; do
        [ -s "$1" ] && exit 1; sleep 0.2; done' "$2" "$work/status" | head -n 1 | grep .
}

mkdir "$work/clone" "$work/home"
(cd "$here" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$work/clone"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
timeout 30 sh -c 'until [ -s "$0" ]; do sleep 0.1; done' "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
HOME=$work/home openbox >/dev/null 2>&1 &
wm=$!

say "sh scripts/start.sh in a fresh copy, HOME=$work/home"
(
    cd "$work/clone"
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u SESSION_MANAGER \
        HOME="$work/home" QT_QPA_PLATFORM=xcb sh scripts/start.sh >"$work/start.out" 2>"$work/start.err" </dev/null &&
        echo 0 >"$work/status" || echo $? >"$work/status"
) &
started=$!

# The build comes first: allow it the time a two-core machine takes.
notice=$(window 900 Portlampen) || fail "the demo's notice did not show"
grep -q 'a demo starts in' "$work/start.err" || fail "no line says that the demo starts"
xdotool windowactivate --sync "$notice" key Return
form=$(window 60 Form1) || fail "Form1 did not show after Return"
window 60 Verlauf >/dev/null || fail "\"Verlauf\" did not show after Return"
sleep 1
import -window root "$here/build/first-start.png" 2>/dev/null || true

xdotool windowactivate --sync "$form" key alt+F4
timeout 60 sh -c 'until [ -s "$0" ]; do sleep 0.2; done' "$work/status" || fail "the program did not end after Form1 was closed"
status=$(cat "$work/status")
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ -s "$work/home/.local/share/portlampen/demo/werte.dat" ] || fail "the demo's werte.dat is missing"
say "PASS: the notice, Form1 and \"Verlauf\" showed; closed with status 0"
