#!/usr/bin/env bash
# Builds Olmu for Windows in an MSYS2 UCRT64 terminal (not runnable on the
# Linux development machines) and prepares its installation folder:
#   build-windows/installation/bin/        olmu.exe, olmu-cli.exe, DLLs, Qt plugins
#   build-windows/installation/share/olmu/ Datas.ABS, Qualite.ABS, guide/
# then, when makensis is there, the installer Olmu-VERSION-installation.exe.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$here/build-windows"
stage="$build/installation"

pacman -S --needed --noconfirm \
  mingw-w64-ucrt-x86_64-{toolchain,cmake,ninja,pkgconf,qt6-base,qt6-charts,qt6-svg,qt6-tools,qt6-translations,sqlite3,curl,libsodium,libxlsxwriter,simpleini,qtkeychain-qt6,libzip,nsis}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOLMU_BUILD_TESTS=OFF
cmake --build "$build" --target olmu olmu-cli olmu_guide
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip

# Qt's libraries, plugins and French translations beside the programs.
for exe in olmu.exe olmu-cli.exe; do
  windeployqt6 --release --no-compiler-runtime --translations fr --dir "$stage/bin" "$stage/bin/$exe"
done
mkdir -p "$stage/bin/translations"
cp /ucrt64/share/qt6/translations/qtbase_fr.qm "$stage/bin/translations/" 2>/dev/null || true
# The other DLLs of MSYS2 the programs need (compiler runtime, curl, sodium...).
for exe in "$stage/bin/olmu.exe" "$stage/bin/olmu-cli.exe"; do
  ldd "$exe" | awk '/\/ucrt64\/bin\// {print $3}' | while read -r dll; do
    cp -n "$dll" "$stage/bin/"
  done
done

version="$(sed -n 's/^project(Olmu VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
if command -v makensis >/dev/null; then
  makensis -DVERSION="$version" -DSTAGE="$stage" -DOUTDIR="$build" \
    "$here/packaging/windows/olmu.nsi"
  echo "Installateur : $build/Olmu-$version-installation.exe"
else
  echo "makensis absent : installation préparée dans $stage"
fi
