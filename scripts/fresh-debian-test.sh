#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fresh-debian-test.sh ROOT [COMMIT] [COMMAND...]: the README's commands on a
# fresh Debian 12, as a new user gets them. Makes ROOT with debootstrap
# (unless it is one already), adds git alone, clones this repository's COMMIT
# (default HEAD) into ROOT/root/sitekit, and runs COMMAND there under chroot
# (default scripts/test.sh, twice: the second run must pass as well). Prints
# how long each step took. Needs root, debootstrap and Debian's archive.
# Not part of scripts/test.sh: it downloads a whole system.
#
#   sudo scripts/fresh-debian-test.sh /var/tmp/fresh12
#   sudo scripts/fresh-debian-test.sh /var/tmp/fresh12 HEAD 'apt-get build-dep -y ./ && dpkg-buildpackage -us -uc -b'
set -euo pipefail
if [ $# -lt 1 ] || [ "$(id -u)" -ne 0 ]; then
  echo "usage (as root): $0 ROOT [COMMIT] [COMMAND...]" >&2
  exit 2
fi
root=$(realpath -m "$1")
commit=${2:-HEAD}
shift $(($# >= 2 ? 2 : 1))
repo=$(cd "$(dirname "$0")/.." && pwd)

step() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name =="
  "$@"
  echo "== $name: $((SECONDS - start)) s =="
}

if [ ! -x "$root/bin/sh" ]; then
  step "debootstrap bookworm" debootstrap bookworm "$root"
fi

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" || true
  done
}
trap cleanup EXIT
# The root is a mount point of its own, as / is on a real system: a test's
# private mount namespace (unshare -m) needs one.
if ! mountpoint -q "$root"; then
  mount --bind "$root" "$root"
  mounted+=("$root")
fi
for m in proc sys dev dev/pts dev/shm; do
  mkdir -p "$root/$m"
  if ! mountpoint -q "$root/$m"; then
    case $m in
      proc) mount -t proc proc "$root/proc" ;;
      sys) mount -t sysfs sys "$root/sys" ;;
      dev/pts) mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" ;;
      dev/shm) mount -t tmpfs -o mode=1777 shm "$root/dev/shm" ;;
      *) mount --bind "/$m" "$root/$m" ;;
    esac
    mounted+=("$root/$m")
  fi
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# debootstrap leaves out what Debian's installer always sets up: the security
# and the stable updates, without which the browsers are months old.
cat >"$root/etc/apt/sources.list" <<'EOF'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb CI=true NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt bash -c "$1"
}

# A machine behind a proxy that signs with a certificate authority of its own
# keeps it in /usr/local/share/ca-certificates: the root trusts what the host
# trusts, so that apt and npm reach the registries as they do on the host.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi

step "updates and git" in_root 'export DEBIAN_FRONTEND=noninteractive; apt-get update -q && apt-get upgrade -y -q &&
  apt-get install -y -q git ca-certificates && update-ca-certificates >/dev/null'

# A clone, as a user makes one, of the commit.
rm -rf "$root/root/sitekit"
step "clone" git clone -q --no-local "$repo" "$root/root/sitekit"
git -C "$root/root/sitekit" checkout -q --detach "$(git -C "$repo" rev-parse "$commit")"

if [ $# -eq 0 ]; then
  step "scripts/test.sh (first run)" in_root 'cd /root/sitekit && scripts/test.sh'
  step "scripts/test.sh (second run)" in_root 'cd /root/sitekit && scripts/test.sh'
else
  step "$*" in_root "cd /root/sitekit && $*"
fi
