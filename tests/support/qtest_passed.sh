#!/bin/sh
# Runs a QtTest program; it passed when it exits with 0 and its closing line counts no failure.
# A program that ends early with 0 (a signal that reaches the program's own handler with no
# window to close) would hide what failed before, and a closing line alone would hide a crash or
# a leak found at the exit.
set -u
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" >"$output" 2>&1
status=$?
cat "$output"
if [ "$status" -ne 0 ]; then
    exit "$status"
fi
grep -q '^Totals: [0-9]* passed, 0 failed' "$output"
