#!/bin/sh
# Installs the Debian packages that building, running and testing portlampen need.
# Safe to run again: it installs only what is missing.
set -eu

packages="cmake g++ make qt6-base-dev libieee1284-3-dev fonts-liberation"
# "Verlauf" saves what it shows as an SVG picture for a report through Qt's SVG module
packages="$packages qt6-svg-dev"
# The service tells systemd it is ready and what it reads through libsystemd's sd_notify
packages="$packages libsystemd-dev"
# The lamp test switches the accessibility system on, which only Qt's platform layer can do
packages="$packages qt6-base-private-dev"
# Packaging and its validators
packages="$packages dpkg-dev file desktop-file-utils appstream lintian"
# The service's checks: systemd-analyze verify and security, and logrotate reading its file
packages="$packages systemd logrotate"
# Fuzzing, sanitizers and benchmarks
packages="$packages clang libclang-rt-14-dev libbenchmark-dev"
# The system test: an emulated PC with a parallel port, and the X tools that drive the program in it
packages="$packages qemu-system-x86 linux-image-amd64 busybox-static cpio udev gcc xvfb xdotool imagemagick"
# The end-to-end test: the program on Xvfb (above), keys and clicks through XTest, and a session
# manager of its own that ends the session as a logout does
packages="$packages libxtst-dev libsm-dev libice-dev"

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
