#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# screenshots.sh [BUILD_DIR]: takes pictures of every window of both programs,
# as a user sees them, under a virtual X display (Xvfb), in English and in
# German: at the design's scale into docs/images/ (NAME.png and NAME-de.png,
# the README's among them), at twice the scale into BUILD_DIR/screenshots-2x/
# to look at.
# Needs the Debian packages xvfb, x11-utils and imagemagick (installed when
# missing) and a test build of the programs (default: build-release, made when
# missing): their twins with the test hooks open the windows. Run it again
# after a window changes.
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
pelmora=$build/contactform/gui/with-test-hooks/pelmora
ombrisk=$build/snippets/gui/with-test-hooks/ombrisk
if [ ! -x "$pelmora" ] || [ ! -x "$ombrisk" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target pelmora_with_test_hooks ombrisk_with_test_hooks
fi
mkdir -p "$out"

# One window on the display: its program started in a scratch folder with a
# private user root, so that nothing of the user's is read or written, with
# the extra environment given (VAR=value ...); the picture is taken once a
# window of that title is mapped and has been drawn.
shoot() {
  local program=$1 title=$2 picture=$3
  shift 3
  local scratch
  scratch=$(mktemp -d)
  env "$@" SITEKIT_USER_ROOT="$scratch" BROWSER=true QT_QPA_PLATFORM=xcb "$program" &
  local pid=$!
  local id=""
  for _ in $(seq 150); do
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
  # The program and what it started (the trial's PHP server).
  pkill -P "$pid" 2>/dev/null || true
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$scratch"
  echo "wrote $picture"
}

if [ -z "${DISPLAY:-}" ] || [ "${1:-}" != --on-display ]; then
  # Again, on a display of its own, large enough for the windows at twice the scale.
  exec xvfb-run -a -s "-screen 0 2048x1600x24 -noreset" "$0" "$build" --on-display
fi

for language in en de; do
  if [ "$language" = de ]; then
    suffix=-de
    locale=(LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de)
    titles=("Mailserver" "Weitere Einstellungen der Zustellung" "Mailadressen verwalten"
            "Vom Formular gesendete Mails" "Quelltext")
  else
    suffix=
    locale=(LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=)
    titles=("Mail server" "More delivery settings" "Manage emails" "Mails sent by the form" "Source Code")
  fi
  for scale in 1 2; do
    folder=$out
    if [ "$scale" = 2 ]; then
      folder=$build/screenshots-2x
      mkdir -p "$folder"
    fi
    env=("${locale[@]}" QT_SCALE_FACTOR=$scale)
    shoot "$pelmora" Pelmora "$folder/pelmora$suffix.png" "${env[@]}"
    shoot "$pelmora" "${titles[0]}" "$folder/pelmora-mail-server$suffix.png" "${env[@]}" SITEKIT_CLICK=MailServerButton
    shoot "$pelmora" "${titles[1]}" "$folder/pelmora-more-delivery$suffix.png" "${env[@]}" SITEKIT_CLICK=MoreDeliveryButton
    shoot "$pelmora" "${titles[2]}" "$folder/pelmora-recipients$suffix.png" "${env[@]}" \
      SITEKIT_CLICK=RadioButton2,SpeedButton1
    shoot "$pelmora" "${titles[3]}" "$folder/pelmora-mails$suffix.png" "${env[@]}" SITEKIT_TRY_FORM=1
    shoot "$ombrisk" Ombrisk "$folder/ombrisk$suffix.png" "${env[@]}"
    shoot "$ombrisk" "${titles[4]}" "$folder/ombrisk-source$suffix.png" "${env[@]}" SITEKIT_CLICK=xpButton2
  done
done
