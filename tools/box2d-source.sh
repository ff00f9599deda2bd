#!/usr/bin/env bash
# Unpacks Debian's source of Box2D, the version of the installed libbox2d-dev,
# once into a folder (build/box2d-src by default), and points FOLDER/box2d at
# it. The release build compiles it into the program (KC_BOX2D_SOURCE in
# CMakePresets.json): inlined into the game's calls and built like the rest of
# the game, without fused multiply-add contraction, so its results are those
# of Debian's library. Without it the build links Debian's library.
#
# Usage: tools/box2d-source.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
DEST=${1:-build/box2d-src}
mkdir -p "$DEST"
DEST=$(cd "$DEST" && pwd -P)
ver=$(dpkg-query -W -f='${source:Version}' libbox2d-dev 2>/dev/null || true)
if [ -z "$ver" ]; then
  echo "box2d-source: libbox2d-dev is not installed (make deps installs it)" >&2
  exit 1
fi
upstream=${ver#*:}
upstream=${upstream%-*}
dir=$DEST/box2d-$upstream
if [ ! -f "$dir/.unpacked-$ver" ]; then
  bash tools/web/apt-setup.sh
  rm -rf "$dir"
  (cd "$DEST" && apt-get source -q "box2d=$ver" >"$DEST/fetch.log" 2>&1) || {
    cat "$DEST/fetch.log" >&2
    echo "box2d-source: apt-get source box2d=$ver failed" >&2
    exit 1
  }
  touch "$dir/.unpacked-$ver"
fi
ln -sfn "box2d-$upstream" "$DEST/box2d"
