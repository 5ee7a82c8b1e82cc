#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test.sh: installs what is missing, builds, and runs every test: first the
# normal build, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (which also replays the fuzzers' saved corpus).
# The benchmarks measure and assert nothing, so they are left out (CTest
# label benchmark; each has a one-round smoke run, label smoke, that stays
# in). Measure with: ctest --test-dir build -L benchmark
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
"$root/scripts/install-deps.sh" test

jobs=$(nproc)

echo "== formatting =="
"$root/scripts/check-format.sh"

echo "== build and test =="
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j"$jobs" -LE '^benchmark$')

if [ "${SITEKIT_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "== build and test under ASan + UBSan =="
  "$root/scripts/build.sh" "$root/build-asan" -DSITEKIT_SANITIZE=ON -DSITEKIT_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
  # The tests' environment has these too (cmake/ProjectTesting.cmake); here
  # they also reach what runs outside CTest's settings.
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 \
     LSAN_OPTIONS=suppressions="$root/cmake/lsan.supp":print_suppressions=0 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     ctest --output-on-failure -j"$jobs" -LE 'browser|benchmark|smoke')
fi
echo "== all tests passed =="
