#!/bin/sh
# Builds portlampen and starts it in the current folder, where it keeps "werte.dat".
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --parallel 2 --target portlampen
exec "$here/build/app/portlampen" "$@"
