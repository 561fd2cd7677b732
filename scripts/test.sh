#!/usr/bin/env bash
# Sets up the machine, builds Olmu with its tests and runs the whole suite.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLMU_WERROR=ON
cmake --build "$here/build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$here/build" --output-on-failure -j"$(nproc)"
