#!/bin/sh
# Checks the service and its logrotate file as systemd and logrotate read them: the unit passes
# "systemd-analyze verify" without a word, its exposure is 2.0 or less, and logrotate takes the
# rotation file.
# Usage: check-service.sh PROGRAM PACKAGING_DIR SCRATCH_DIR
set -eu
program=$1
packaging=$2
scratch=$3

fail() {
    echo "check-service: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
# verify looks for the program where the unit names it: the one built stands in for the
# installed one, all else is the unit as shipped.
unit=$scratch/portlampen-record.service
sed "s|/usr/bin/portlampen|$program|" "$packaging/portlampen-record.service" >"$unit"
grep -q "^ExecStart=$program --no-window " "$unit" || fail "the unit does not start $program"

# verify warns with status 0, so any word it says fails the check.
if ! systemd-analyze verify --man=no "$unit" >"$scratch/verify.log" 2>&1 || [ -s "$scratch/verify.log" ]; then
    cat "$scratch/verify.log" >&2
    fail "systemd-analyze verify objects to the unit"
fi
echo "systemd-analyze verify: clean"

# The threshold counts tenths: 20 is an exposure of 2.0.
if ! systemd-analyze security --offline=yes --threshold=20 "$unit" >"$scratch/security.log" 2>&1; then
    cat "$scratch/security.log" >&2
    fail "the unit's exposure is above 2.0"
fi
grep 'Overall exposure level' "$scratch/security.log"

if ! logrotate --debug --state "$scratch/logrotate.state" "$packaging/portlampen.logrotate" \
        >"$scratch/logrotate.log" 2>&1 || grep -qi 'error' "$scratch/logrotate.log"; then
    cat "$scratch/logrotate.log" >&2
    fail "logrotate rejects the rotation file"
fi
echo "logrotate: the rotation file reads"
