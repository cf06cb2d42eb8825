#!/bin/sh
# Starts the program given as the argument as the demo: a recorded bench replayed in a folder of
# its own, ~/.local/share/portlampen/demo (under $XDG_DATA_HOME where that is an absolute path).
# scripts/start.sh runs it where no port can be read.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=$1

# A relative XDG_DATA_HOME is not to be used (XDG base directory rules): it would put the demo
# wherever the script happens to be started.
case ${XDG_DATA_HOME-} in
/*) data=$XDG_DATA_HOME ;;
*) data=$HOME/.local/share ;;
esac
demo=$data/portlampen/demo
if ! failure=$(mkdir -p "$demo" 2>&1); then
    echo "portlampen: cannot make the demo's folder $demo (${failure#mkdir: }): set XDG_DATA_HOME to a folder you may write into, or unset it to use ~/.local/share" >&2
    exit 1
fi

# One demo at a time in the folder: two would write one table over the other. The lock is
# held on the folder by the program itself, which inherits it, until it ends.
exec 9<"$demo"
if ! flock --nonblock 9; then
    echo "portlampen: the demo already runs in $demo; use that window, or close it first" >&2
    exit 0
fi

# The demo's table is copied once, so that edits of it stay there and never touch the
# repository; the recording is copied anew each time.
[ -e "$demo/werte.dat" ] || cp "$here/demo/werte.dat" "$demo/werte.dat"
cp "$here/demo/bench.csv" "$demo/bench.csv"
cd "$demo"
echo "portlampen: no parallel port can be read here (sh scripts/start.sh --list-ports says why), so a demo starts in $demo: press OK, then tick \"lesen\" to play 5 minutes of a recorded bench; see README.md for a real port" >&2
exec "$program" --replay bench.csv --history
