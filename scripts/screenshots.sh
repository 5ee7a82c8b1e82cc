#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# screenshots.sh [BUILD_DIR]: takes the README's pictures of both windows, as a
# user sees them, under a virtual X display (Xvfb), into docs/images/.
# Needs the Debian packages xvfb, x11-utils and imagemagick (installed when
# missing) and a build of the programs (default: build-release, made when
# missing). Run it again after a window changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
shift || true
out=$root/docs/images

need=()
for p in xvfb x11-utils imagemagick xauth; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if ((${#need[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi
if [ ! -x "$build/contactform/gui/pelmora" ] || [ ! -x "$build/snippets/gui/ombrisk" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target pelmora ombrisk
fi
mkdir -p "$out"

# One program on the display: started in a scratch folder with a private user
# root, so that nothing of the user's is read or written; the picture is taken
# once its window is mapped and has been drawn.
shoot() {
  local program=$1 title=$2 picture=$3
  local scratch
  scratch=$(mktemp -d)
  SITEKIT_USER_ROOT=$scratch BROWSER=true QT_QPA_PLATFORM=xcb "$program" &
  local pid=$!
  local id=""
  for _ in $(seq 100); do
    # The window of that title that is on the screen (the hidden ones are not).
    for candidate in $(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\"" 'index($0, t) {print $1}'); do
      if xwininfo -id "$candidate" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        id=$candidate
      fi
    done
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window titled \"$title\" appeared" >&2; kill "$pid"; exit 1; }
  sleep 1
  import -window "$id" "$picture"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$scratch"
  echo "wrote $picture"
}

if [ -z "${DISPLAY:-}" ] || [ "${1:-}" != --on-display ]; then
  # Again, on a display of its own.
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$build" --on-display
fi
shoot "$build/contactform/gui/pelmora" Pelmora "$out/pelmora.png"
shoot "$build/snippets/gui/ombrisk" Ombrisk "$out/ombrisk.png"
