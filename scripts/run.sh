#!/usr/bin/env bash
# run.sh [pelmora|ombrisk] [arguments...]: installs what is missing, builds
# and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
program=${1:-pelmora}
shift || true
case "$program" in
  pelmora) exe="$root/build/contactform/gui/pelmora" ;;
  ombrisk) exe="$root/build/snippets/gui/ombrisk" ;;
  *) echo "usage: $0 [pelmora|ombrisk] [arguments...]" >&2; exit 2 ;;
esac
exec "$exe" "$@"
