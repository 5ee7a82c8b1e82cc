#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build.sh [BUILD_DIR [extra cmake arguments...]]: configures and builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
