#!/usr/bin/env bash
# Sets up the machine, builds Olmu and starts it on its delivered files.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j"$(nproc)" --target olmu olmu-cli
exec "$here/build/olmu/olmu" "$@"
