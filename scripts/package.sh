#!/usr/bin/env bash
# Builds the Debian package of Olmu from the build folder (compiling what is
# needed first) and checks it: desktop-file-validate, appstreamcli validate,
# lintian. The package is written to build/paquets/ (or the folder given).
#   bash scripts/package.sh [DOSSIER]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/paquets}"
[ -f "$here/build/CMakeCache.txt" ] \
  || cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j"$(nproc)" --target olmu olmu-cli olmu_packaging
bash "$here/tests/package/build_package.sh" "$here/build" "$out"
