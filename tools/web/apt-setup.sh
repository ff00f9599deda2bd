#!/usr/bin/env bash
# Makes sure the browser build's tools are installed and that apt can fetch
# source packages: when no deb-src entry exists, a second sources file with
# the same archives and "Types: deb-src" is added and the lists are updated.
# Usage: tools/web/apt-setup.sh PACKAGE...
set -euo pipefail
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo

# apt is shared with other work on the machine: wait for its lock, then retry.
apt_retry() {
  local i
  for i in $(seq 1 60); do
    if DEBIAN_FRONTEND=noninteractive $SUDO "$@"; then return 0; fi
    echo "apt busy or failed; retrying in 10 s ($i/60)" >&2
    sleep 10
  done
  return 1
}

has_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

updated=0
if ! has_deb_src; then
  out=/etc/apt/sources.list.d/kovan-cycling-deb-src.sources
  tmp=$(mktemp)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # deb822: the same stanzas, typed as source archives.
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$tmp"
    $SUDO install -m 644 "$tmp" "$out"
  elif [ -f /etc/apt/sources.list ]; then
    out=/etc/apt/sources.list.d/kovan-cycling-deb-src.list
    sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >"$tmp"
    $SUDO install -m 644 "$tmp" "$out"
  else
    echo "no apt sources found to derive deb-src entries from" >&2
    exit 1
  fi
  rm -f "$tmp"
  echo "added $out (source packages)"
  apt_retry apt-get update
  updated=1
fi

missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  [ $updated = 1 ] || apt_retry apt-get update
  # shellcheck disable=SC2086
  apt_retry apt-get install -y --no-install-recommends $missing
fi
