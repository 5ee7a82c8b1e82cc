#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, from Debian's archive, whatever the build and the tests need and
# this machine does not have yet, then the tests' npm packages exactly as the
# lock file names them (npm ci; no browser is downloaded: the tests drive
# Debian's Chromium and Firefox ESR). Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang llvm libclang-rt-dev clang-format
  php-cli php-cgi
  redis-server php-redis
  php-fpm nginx apache2-utils
  chromium firefox-esr
  xdg-utils fonts-dejavu-core
  fonts-liberation2
  python3 python3-aiosmtpd openssl
  desktop-file-utils appstream scdoc dpkg-dev lintian man-db
  qt6-l10n-tools qt6-translations-l10n locales
)

# Node.js and npm for the browser driver; a machine may have them from
# elsewhere than Debian, which does as well.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The lock file as last installed is kept beside the packages: npm ci starts
# by removing them, so it runs only when the lock file has changed.
root=$(cd "$(dirname "$0")/.." && pwd)
if ! cmp -s "$root/package-lock.json" "$root/node_modules/.installed-lock.json"; then
  echo "Installing the tests' npm packages"
  (cd "$root" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
  cp "$root/package-lock.json" "$root/node_modules/.installed-lock.json"
fi
