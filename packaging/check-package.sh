#!/bin/sh
# Builds the .deb from a built tree and checks what it would install, without installing it.
# Usage: check-package.sh CPACK BUILD_DIR SCRATCH_DIR
set -eu
cpack=$1
build=$2
scratch=$3

fail() {
    echo "check-package: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/root"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
fi
debs=$(find "$scratch" -maxdepth 1 -name 'portlampen_*.deb')
[ "$(echo "$debs" | wc -w)" -eq 1 ] || fail "expected one portlampen_*.deb, found: $debs"
deb=$debs
echo "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = portlampen ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = electronics ] || fail "Section is '$(field Section)'"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer '$(field Maintainer)' has no address"
# The dependencies come from the libraries the program links, not from a hand-kept list
# (libmosquitto1 from --mqtt's module).
for library in libqt6widgets6 libieee1284-3 libmosquitto1 libc6; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
done
echo "Depends: $(field Depends)"

dpkg -x "$deb" "$scratch/root"
# Exactly these files: anything else installed by the project would land in the package too.
expected='etc/logrotate.d/portlampen
etc/portlampen/werte.dat
lib/systemd/system/portlampen-record.service
usr/bin/portlampen
usr/lib/portlampen/plugins/mqtt.so
usr/libexec/portlampen/portlampen
usr/share/applications/portlampen-verlauf.desktop
usr/share/applications/portlampen.desktop
usr/share/doc/portlampen/changelog.gz
usr/share/doc/portlampen/copyright
usr/share/icons/hicolor/128x128/apps/portlampen.png
usr/share/icons/hicolor/16x16/apps/portlampen.png
usr/share/icons/hicolor/256x256/apps/portlampen.png
usr/share/icons/hicolor/32x32/apps/portlampen.png
usr/share/icons/hicolor/48x48/apps/portlampen.png
usr/share/icons/hicolor/64x64/apps/portlampen.png
usr/share/icons/hicolor/scalable/apps/portlampen.svg
usr/share/man/man1/portlampen.1.gz
usr/share/metainfo/org.example.portlampen.metainfo.xml'
actual=$(cd "$scratch/root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    printf 'expected:\n%s\nfound:\n%s\n' "$expected" "$actual" >&2
    fail "the package holds other files than expected"
fi
usr=$scratch/root/usr
[ -x "$usr/bin/portlampen" ] || fail "the program is not executable"
gzip -t "$usr/share/man/man1/portlampen.1.gz" || fail "man page is no valid gzip file"
zcat "$usr/share/man/man1/portlampen.1.gz" | grep -q 'werte\.dat' || fail "man page does not name werte.dat"

# The service's table and rotation are the admin's: kept over upgrades, not written over.
[ "$(dpkg-deb -I "$deb" conffiles)" = '/etc/logrotate.d/portlampen
/etc/portlampen/werte.dat' ] || fail "the conffiles are not the table and the rotation file"

# The package's prefix is /usr: the unit starts the program the package holds.
grep -qx 'ExecStart=/usr/bin/portlampen --no-window --log /var/log/portlampen/inputs.csv' \
    "$scratch/root/lib/systemd/system/portlampen-record.service" ||
    fail "the service does not start /usr/bin/portlampen"

desktop=$usr/share/applications/portlampen.desktop
grep -qx 'Exec=portlampen' "$desktop" || fail "desktop entry does not start portlampen"
grep -qx 'Icon=portlampen' "$desktop" || fail "desktop entry does not name the portlampen icon"
grep -qx 'Exec=portlampen --history' "$desktop" || fail "desktop entry has no action that opens Verlauf"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
# "Open with" on a log offers "Verlauf", which the menu does not list by itself.
verlauf=$usr/share/applications/portlampen-verlauf.desktop
grep -qx 'Exec=portlampen --show-log %f' "$verlauf" || fail "the Verlauf entry does not show a log"
grep -qx 'MimeType=text/csv;' "$verlauf" || fail "the Verlauf entry does not take CSV files"
grep -qx 'NoDisplay=true' "$verlauf" || fail "the Verlauf entry is listed in the menu"
desktop-file-validate "$verlauf" || fail "desktop-file-validate rejects the Verlauf entry"
metainfo=$usr/share/metainfo/org.example.portlampen.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
# The tree check also finds the desktop entry the metainfo launches.
appstreamcli validate-tree --no-net "$scratch/root" || fail "appstreamcli rejects the installed tree"
# Debian's own package checker, with no error and no warning let through.
lintian_log=$scratch/lintian.log
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$lintian_log" 2>&1 || {
    cat "$lintian_log" >&2
    fail "lintian reports errors or warnings"
}
echo "package checks passed"
