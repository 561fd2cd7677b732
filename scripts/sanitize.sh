#!/usr/bin/env bash
# Builds the core, its tests, olmu-cli and the fuzz targets with
# AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own
# (build-asan), then runs the tests labelled "core" there. Any report of
# either sanitizer fails the run. Casts of out-of-range floating-point values
# to integers (not part of "undefined") are checked too.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
launcher=()
if command -v ccache >/dev/null 2>&1 && [ -n "${CCACHE_DIR:-}" ]; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -g1 -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow" \
  -DCMAKE_CXX_FLAGS="-O1 -g1 -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow" \
  -DOLMU_SANITIZE=ON \
  "${launcher[@]}"
cmake --build "$here/build-asan" -j"$(nproc)" --target olmu_core_checks
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$here/build-asan" -L core --output-on-failure -j"$(nproc)"
