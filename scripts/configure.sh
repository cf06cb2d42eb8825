#!/bin/sh
# Configures a build folder: configure.sh SOURCE BUILD [CMAKE ARGUMENTS...]. Ninja and lld make
# a rebuild after a change of one file about three times as fast as make and ld do. A folder
# configured by an earlier version with make is started afresh, as CMake cannot switch it.
set -eu
source=$1
build=$2
shift 2
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_EXE_LINKER_FLAGS_INIT=-fuse-ld=lld \
    -DCMAKE_SHARED_LINKER_FLAGS_INIT=-fuse-ld=lld "$@" >/dev/null
