#!/bin/sh
# Builds portlampen and starts it in the current folder, where it keeps "werte.dat". Started
# without arguments on a PC where no port can be read now, it starts the demo instead (see
# scripts/demo.sh): a recorded bench replayed in a folder of its own, so that a first start shows
# what the tool does.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" run
sh "$here/scripts/configure.sh" "$here" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" --target portlampen
program=$here/build/app/portlampen
if [ "$#" -gt 0 ] || "$program" --list-ports >/dev/null 2>&1; then
    exec "$program" "$@"
fi

exec "$here/scripts/demo.sh" "$program"
