#!/bin/sh
# Builds portlampen with its tests and runs them all; no display is needed.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --parallel 2
ctest --test-dir "$here/build" --output-on-failure --timeout 300
