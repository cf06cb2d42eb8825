#!/bin/sh
# Installs the Debian packages that portlampen needs: `run` (the default) what building and
# running the program need, `test` those and what its tests, packaging, sanitizers, benchmarks
# and the system test add. Safe to run again: it installs only what is missing.
# `--list` prints the list instead of installing it.
set -eu

list=false
if [ "${1-}" = "--list" ]; then
    list=true
    shift
fi
need=${1:-run}

run_packages="cmake g++ make ninja-build lld qt6-base-dev libieee1284-3-dev fonts-liberation"
# "Verlauf" saves what it shows as an SVG picture for a report through Qt's SVG module
run_packages="$run_packages qt6-svg-dev"
# Qt's own dialogs and buttons in German, like the program's texts
run_packages="$run_packages qt6-translations-l10n"
# --mqtt publishes through libmosquitto, which CMake finds with pkg-config
run_packages="$run_packages libmosquitto-dev pkgconf"

# The lamp test switches the accessibility system on, which only Qt's platform layer can do
test_packages="qt6-base-private-dev"
# Packaging and its validators
test_packages="$test_packages dpkg-dev file desktop-file-utils appstream lintian"
# The readers "Verlauf"'s value change dumps are checked with: sigrok-cli and GTKWave's vcd2fst
test_packages="$test_packages sigrok-cli gtkwave"
# The service's checks: systemd-analyze verify and security, and logrotate reading its file
test_packages="$test_packages systemd logrotate"
# Fuzzing, sanitizers, benchmarks and the layout check
test_packages="$test_packages clang libclang-rt-14-dev libbenchmark-dev clang-format-14"
# The system test: an emulated PC with a parallel port, and the X tools that drive the program in it
test_packages="$test_packages qemu-system-x86 linux-image-amd64 busybox-static cpio udev gcc xvfb xdotool imagemagick"
# The first start as a newcomer meets it (scripts/check-first-start.sh): on a desktop with a
# window manager
test_packages="$test_packages openbox"
# The tests of --mqtt: Debian's broker and its clients (mosquitto_passwd), and openssl for a CA
test_packages="$test_packages mosquitto mosquitto-clients openssl"
# The end-to-end test: the program on Xvfb (above), keys and clicks through XTest, and a session
# manager of its own that ends the session as a logout does
test_packages="$test_packages libxtst-dev libsm-dev libice-dev"

case $need in
run) packages=$run_packages ;;
test) packages="$run_packages $test_packages" ;;
*)
    echo "usage: $0 [--list] [run|test]" >&2
    exit 2
    ;;
esac
if $list; then
    echo $packages
    exit 0
fi

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
