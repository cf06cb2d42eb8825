#!/bin/sh
# Installs the build as from source into a folder standing for the root, with the prefix
# /usr/local and with /usr, and checks the service there: its unit lies where the prefix keeps
# units, starts the program installed with it, and again after a failure, within a limit of
# starts; as systemd and logrotate read them, the unit
# passes "systemd-analyze verify" without a word, its exposure is 2.0 or less, and logrotate
# takes the rotation file. With the drop-in that opens the network for one MQTT broker
# (portlampen-record-mqtt.conf, which README.md and the man page show), the unit passes verify
# too and its exposure is 2.5 or less.
# Usage: check-service.sh CMAKE BUILD_DIR PACKAGING_DIR SCRATCH_DIR
set -eu
cmake=$1
build=$2
packaging=$3
scratch=$4

fail() {
    echo "check-service: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
# PREFIX UNIT_DIR: where an install into PREFIX puts the unit; Debian keeps /usr's in /lib.
for case in "/usr/local /usr/local/lib/systemd/system" "/usr /lib/systemd/system"; do
    prefix=${case% *}
    units=${case#* }
    root=$scratch/root$(echo "$prefix" | tr / _)
    if ! DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
        cat "$scratch/install.log" >&2
        fail "cmake --install --prefix $prefix failed"
    fi
    found=$(cd "$root" && find . -name portlampen-record.service | sed 's|^\.||')
    [ "$found" = "$units/portlampen-record.service" ] ||
        fail "with the prefix $prefix the unit is at '$found', not in $units"
    unit=$root$units/portlampen-record.service
    grep -qx "ExecStart=$prefix/bin/portlampen --no-window --log /var/log/portlampen/inputs.csv" "$unit" ||
        fail "with the prefix $prefix the unit does not start $prefix/bin/portlampen: $(grep ExecStart= "$unit")"
    [ -x "$root$prefix/bin/portlampen" ] || fail "with the prefix $prefix no program is at $prefix/bin/portlampen"
    grep -qx 'Restart=on-failure' "$unit" || fail "the unit is not started again after a failure"
    for key in RestartSec StartLimitIntervalSec StartLimitBurst; do
        grep -q "^$key=" "$unit" || fail "the unit's restarts have no $key="
    done
    echo "prefix $prefix: $units/portlampen-record.service starts $prefix/bin/portlampen"
done

# verify looks for the program where the unit names it, and for the units and programs the unit
# needs in the machine's own root: the program installed under the folder stands in for
# /usr/local/bin/portlampen, all else is the unit as installed.
root=$scratch/root_usr_local
unit=$scratch/portlampen-record.service
sed "s|^ExecStart=/usr/local/bin/portlampen |ExecStart=$root/usr/local/bin/portlampen |" \
    "$root/usr/local/lib/systemd/system/portlampen-record.service" >"$unit"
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

# The drop-in as the documents show it: from its [Service] on, each line in README.md's block
# (indented by four) and in the man page's (its escaped hyphens read as hyphens).
drop_in=$packaging/portlampen-record-mqtt.conf
sed -n '/^\[Service\]$/,$p' "$drop_in" >"$scratch/drop-in.txt"
[ -s "$scratch/drop-in.txt" ] || fail "the drop-in has no [Service] section"
sed 's/\\-/-/g; s/\\\\/\\/g' "$packaging/portlampen.1" >"$scratch/man.txt"
while IFS= read -r line; do
    grep -qxF "    $line" "$packaging/../README.md" || fail "README.md does not show the drop-in's line: $line"
    grep -qxF "$line" "$scratch/man.txt" || fail "the man page does not show the drop-in's line: $line"
done <"$scratch/drop-in.txt"

# verify and security read drop-ins from the folder beside the unit they are given.
mkdir "$scratch/portlampen-record.service.d"
sed "s|^ExecStart=/usr/bin/portlampen |ExecStart=$root/usr/local/bin/portlampen |" "$drop_in" \
    >"$scratch/portlampen-record.service.d/mqtt.conf"
if ! systemd-analyze verify --man=no "$unit" >"$scratch/verify-mqtt.log" 2>&1 || [ -s "$scratch/verify-mqtt.log" ]; then
    cat "$scratch/verify-mqtt.log" >&2
    fail "systemd-analyze verify objects to the unit with the MQTT drop-in"
fi
echo "systemd-analyze verify with the MQTT drop-in: clean"
if ! systemd-analyze security --offline=yes --threshold=25 "$unit" >"$scratch/security-mqtt.log" 2>&1; then
    cat "$scratch/security-mqtt.log" >&2
    fail "with the MQTT drop-in the unit's exposure is above 2.5"
fi
grep -q 'PrivateNetwork=.*access to the host' "$scratch/security-mqtt.log" ||
    fail "systemd-analyze security did not read the MQTT drop-in"
grep 'Overall exposure level' "$scratch/security-mqtt.log" | sed 's/$/ (with the MQTT drop-in)/'

if ! logrotate --debug --state "$scratch/logrotate.state" "$packaging/portlampen.logrotate" \
        >"$scratch/logrotate.log" 2>&1 || grep -qi 'error' "$scratch/logrotate.log"; then
    cat "$scratch/logrotate.log" >&2
    fail "logrotate rejects the rotation file"
fi
echo "logrotate: the rotation file reads"
