#!/bin/sh
# Builds portlampen and starts it in the current folder, where it keeps "werte.dat". Started
# without arguments on a PC where no port can be read now, it starts the demo instead: a recorded
# bench replayed in a folder of its own, so that a first start shows what the tool does.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
sh "$here/scripts/configure.sh" "$here" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" --target portlampen
program=$here/build/app/portlampen
if [ "$#" -gt 0 ] || "$program" --list-ports >/dev/null 2>&1; then
    exec "$program" "$@"
fi

# The demo's table is copied once, so that edits of it stay there and never touch the
# repository; the recording is copied anew each time.
demo=${XDG_DATA_HOME:-$HOME/.local/share}/portlampen/demo
mkdir -p "$demo"
[ -e "$demo/werte.dat" ] || cp "$here/demo/werte.dat" "$demo/werte.dat"
cp "$here/demo/bench.csv" "$demo/bench.csv"
cd "$demo"
echo "portlampen: no parallel port can be read here (sh scripts/start.sh --list-ports says why), so a demo starts in $demo: press OK, then tick \"lesen\" to play 5 minutes of a recorded bench; see README.md for a real port" >&2
exec "$program" --replay bench.csv --history
