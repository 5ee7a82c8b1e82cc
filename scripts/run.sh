#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh [pelmora|ombrisk] [arguments...]: installs what is missing, builds
# the program as it ships (Release, in build-release/) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-pelmora}
shift || true
case "$program" in
  pelmora) exe=contactform/gui/pelmora ;;
  ombrisk) exe=snippets/gui/ombrisk ;;
  *) echo "usage: $0 [pelmora|ombrisk] [arguments...]" >&2; exit 2 ;;
esac
# Only what building and running this program needs; the tests' tools come
# with scripts/test.sh.
"$root/scripts/install-deps.sh" "$program"
dir="$root/build-release"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "$program"
exec "$dir/$exe" "$@"
