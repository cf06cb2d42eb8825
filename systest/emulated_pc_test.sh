#!/bin/sh
# Boots the emulated PC once and runs the system test cases in it.
#   emulated_pc_test.sh PORTLAMPEN READ_STATUS
# Run from a folder of the build tree: the emulated PC's cache and the guest's working folder
# go there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
export EMULATED_PC_CACHE="$PWD/emulated-pc"
"$here/emulated-pc/prepare" >/dev/null
rm -rf guest-work
mkdir guest-work
cd guest-work
EMULATED_PC_TIMEOUT=780 "$here/emulated-pc/run" "$here/cases.sh" "$@"
