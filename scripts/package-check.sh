#!/usr/bin/env bash
# scripts/package-check.sh   (as root, or it asks sudo) checks the Debian package on a fresh system:
# builds it (./run package), installs it with apt into a bare Debian 12 root made by debootstrap,
# and there, as an ordinary user: ventora-db --help, ventora --version (the package's version),
# ventora-db init --local (the local database of a one-desk office, a throwaway one here), a small
# demo data set, and the screenshot tour of the installed program, offscreen. The pictures are kept
# in $CACHE/last-tour for a look.
# The bare root is made once and kept in $VENTORA_PACKAGE_CHECK_CACHE (default
# /var/cache/ventora-package-check); each run works on a copy of it, removed at the end.
# Not part of ./test: it needs root, a Debian mirror ($VENTORA_DEBIAN_MIRROR) and some minutes.
set -uo pipefail
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=VENTORA_PACKAGE_CHECK_CACHE,VENTORA_DEBIAN_MIRROR "$0" "$@"; fi
source "$(dirname "$0")/common.sh"

CACHE=${VENTORA_PACKAGE_CHECK_CACHE:-/var/cache/ventora-package-check}
MIRROR=${VENTORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
BASE=$CACHE/bookworm-root
USER_NAME=clerk

install_missing "${DEBIAN_PACKAGES[@]}" dpkg-dev debootstrap
build
package
deb=$(ls "$BUILD_DIR"/ventora_*.deb)
version=$(dpkg-deb -f "$deb" Version)

mkdir -p "$CACHE"
if [ ! -d "$BASE" ]; then
  stage "making a bare Debian 12 root with debootstrap (once; kept in $BASE)"
  rm -rf "$CACHE/root.new"
  debootstrap --variant=minbase bookworm "$CACHE/root.new" "$MIRROR" >"$CACHE/debootstrap.log" 2>&1 \
    || die "debootstrap failed; see $(keep_log "$CACHE/debootstrap.log" debootstrap)"
  mv "$CACHE/root.new" "$BASE"
fi

root=$(mktemp -d /var/tmp/ventora-package-check.XXXXXX)
mounted=()
cleanup() {
  # The local database started in the root goes before the root does.
  local pidfile=$root/home/$USER_NAME/.local/share/ventora/mariadb/mysqld.pid pid
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}"; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
stage "copying the bare root to $root"
cp -a "$BASE/." "$root/" || die "could not copy $BASE"
for m in proc dev dev/pts; do
  mount --bind "/$m" "$root/$m" || die "could not mount /$m in $root"
  mounted+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"  # no service starts inside
chmod 755 "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"

in_root() { chroot "$root" "$@"; }
log=$CACHE/install.log
stage "installing $(basename "$deb") with apt, as on a workstation"
in_root apt-get update -qq >"$log" 2>&1 || die "apt-get update failed in the root; see $(keep_log "$log" package-check)"
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -q "/tmp/$(basename "$deb")" >>"$log" 2>&1 \
  || die "the package did not install; see $(keep_log "$log" package-check)"
in_root useradd -m -s /bin/bash "$USER_NAME" || die "could not add the user $USER_NAME"

# as_clerk COMMAND: a login-like shell of the ordinary user in the root.
as_clerk() {
  chroot --userspec="$USER_NAME:$USER_NAME" "$root" env -i HOME="/home/$USER_NAME" USER="$USER_NAME" \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen bash -c "$1"
}
step() {
  local what=$1; shift
  stage "  $what"
  as_clerk "$1" >>"$log" 2>&1 || die "$what failed; see $(keep_log "$log" package-check)"
}

stage "checking the installed program as the user $USER_NAME"
step "ventora-db --help" "ventora-db --help | grep -q 'init --local'"
got=$(as_clerk "ventora --version" 2>&1)
[ "$got" = "ventora $version" ] || die "ventora --version says '$got', the package is $version"
stage "  ventora --version: $got"
step "ventora-db init --local (a throwaway local database)" "ventora-db init --local"
# The demo is written as the local server's administrator (its password beside the database); the
# tour runs as the program does, with the application account of the settings file.
step "demo data" 'VENTORA_DB_PASSWORD=$(cat ~/.local/share/ventora/mariadb/root-password) ventora-db demo --port "$(ventora-db config database/port)"'
step "the screenshot tour of the installed program" \
  'rm -rf /tmp/tour && VENTORA_DB_PASSWORD=$(ventora-db config database/password) /usr/lib/ventora/screenshot_tour /tmp/tour --port "$(ventora-db config database/port)" --user "$(ventora-db config database/user)"'
shots=$(ls "$root/tmp/tour"/*.png 2>/dev/null | wc -l)
[ "$shots" -ge 20 ] || die "the tour wrote $shots pictures; see $(keep_log "$log" package-check)"
rm -rf "$CACHE/last-tour" && cp -r "$root/tmp/tour" "$CACHE/last-tour"
step "stopping the local database" "/usr/lib/ventora/run stop"
stage "package check passed: $(basename "$deb") installs on Debian 12 and runs ($shots pictures in $CACHE/last-tour)"
