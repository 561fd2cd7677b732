#!/usr/bin/env bash
# build_package.sh BUILD_DIR OUT_DIR: makes the Debian package from the
# programs already built in BUILD_DIR (cpack, which strips them and computes
# the dependencies) and validates it. Prints the package's path last.
set -euo pipefail
build="$1"
out="$2"
mkdir -p "$out"
rm -f "$out"/olmu_*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
deb="$(ls "$out"/olmu_*.deb)"

# What the package installs, checked as installed.
check="$out/contenu"
rm -rf "$check"
dpkg-deb -x "$deb" "$check"
desktop-file-validate "$check/usr/share/applications/fr.olmu.Olmu.desktop"
appstreamcli validate --no-net --explain "$check/usr/share/metainfo/fr.olmu.Olmu.metainfo.xml"
rm -rf "$check"
# lintian: no error (warnings and notes are shown, not fatal).
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb"
