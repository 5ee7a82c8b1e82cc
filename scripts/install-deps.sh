#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install-deps.sh [build|pelmora|ombrisk|test]: installs, from Debian's
# archive, whatever this machine does not have yet of
#   build    what building the programs needs (cmake -DBUILD_TESTING=OFF);
#   pelmora  that, and what running Pelmora needs (scripts/run.sh pelmora);
#   ombrisk  that, and what running Ombrisk needs (scripts/run.sh ombrisk);
#   test     all of it and the tests' tools (the default; scripts/test.sh),
#            then the tests' npm packages exactly as the lock file names them
#            (npm ci; no browser is downloaded: the tests drive Debian's
#            Chromium and Firefox ESR).
# Safe to run again. Runs apt-get as root, or through sudo where there is one.
set -euo pipefail
mode=${1:-test}

# Building the programs.
build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev
  libcli11-dev nlohmann-json3-dev
  scdoc
  qt6-l10n-tools
)

# Running the window programs: Qt's own German texts, a font, and xdg-open,
# which opens the website link and Ombrisk's Preview in the user's browser.
run_packages=(
  qt6-translations-l10n
  fonts-dejavu-core
  xdg-utils
)

# Pelmora's "Try the form" and test mail run PHP's command-line program;
# "Make a key pair…" of the DKIM settings runs openssl.
pelmora_packages=(
  php-cli
  openssl
)

# The tests only.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang llvm libclang-rt-dev clang-format
  php-cli php-cgi
  redis-server php-redis
  php-fpm nginx apache2-utils
  chromium firefox-esr
  fonts-liberation2
  python3 python3-aiosmtpd openssl
  # spamassassin's own set-up imports its update keys with gpg, which needs
  # gpg-agent (only recommended, so not there without recommends).
  python3-dkim spamassassin gpg-agent php-intl
  desktop-file-utils appstream dpkg-dev lintian man-db
  locales
  # Node.js and npm run the browser driver and the HTML checks. A newer
  # Node.js from elsewhere is kept where it is installed (apt does not
  # downgrade, and such a package carries its own npm); CMake takes
  # /usr/bin/node and needs Node.js 18 or later.
  nodejs
  npm
)

case "$mode" in
  build) packages=("${build_packages[@]}") ;;
  ombrisk) packages=("${build_packages[@]}" "${run_packages[@]}") ;;
  pelmora) packages=("${build_packages[@]}" "${run_packages[@]}" "${pelmora_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${run_packages[@]}" "${pelmora_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|pelmora|ombrisk|test]" >&2; exit 2 ;;
esac

# A package is there when it is installed, or when an installed package
# provides it (a Node.js package from elsewhere provides npm).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' 2>/dev/null |
  awk '/^ii/ { for (i = 2; i <= NF; i++) { sub(/[(,].*/, "", $i); if ($i != "") printf "%s ", $i } }') "
missing=()
for p in "${packages[@]}"; do
  case "$provided" in
    *" $p "*) ;;
    *) case " ${missing[*]} " in *" $p "*) ;; *) missing+=("$p") ;; esac ;;
  esac
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root, and this machine has no sudo: run, as root," >&2
      echo "  apt-get install ${missing[*]}" >&2
      echo "(or $0 $mode as root), then this command again." >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$mode" != test ]; then
  exit 0
fi

# The lock file as last installed is kept beside the packages: npm ci starts
# by removing them, so it runs only when the lock file has changed.
root=$(cd "$(dirname "$0")/.." && pwd)
if ! cmp -s "$root/package-lock.json" "$root/node_modules/.installed-lock.json"; then
  echo "Installing the tests' npm packages"
  (cd "$root" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
  cp "$root/package-lock.json" "$root/node_modules/.installed-lock.json"
fi
