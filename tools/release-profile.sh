#!/usr/bin/env bash
# Counts where the game's code goes in a headless autoplay ride, for the
# release build's profile-guided optimisation: a build of the game that counts
# its branches (build/release-train) rides from the start-up scene and from
# the ride scene, and writes what it counted to build/profile, which the
# release preset compiles with. The profile changes which code is inlined and
# how it is laid out, never a result: the floating-point operations stay as
# they are (no fast math, no fused multiply-add). Code that the rides do not
# reach is compiled as without a profile.
#
# Usage: tools/release-profile.sh   (after tools/box2d-source.sh, as make release runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd -P)
TRAIN=$ROOT/build/release-train
PROFILE=$ROOT/build/profile
# The release preset's cache, with the counting flags; object paths are named
# from their build folder, so the counts find their objects in build/release.
cmake -S "$ROOT" -B "$TRAIN" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_TESTS=OFF -DKC_BENCH=OFF \
  -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DKC_BOX2D_SOURCE="$ROOT/build/box2d-src/box2d" \
  -DCMAKE_CXX_FLAGS="-fprofile-generate -fprofile-update=prefer-atomic -fprofile-dir=$PROFILE -fprofile-prefix-path=$TRAIN" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-generate" >/dev/null
cmake --build "$TRAIN" --target kovan-cycling
rm -rf "$PROFILE"
mkdir -p "$PROFILE"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$TRAIN/kovan-cycling" --headless --autoplay --seconds 120 --data-dir "$data/start"
"$TRAIN/kovan-cycling" --headless --autoplay --scene 1 --seconds 120 --data-dir "$data/ride"
echo "release-profile: $(find "$PROFILE" -name '*.gcda' | wc -l) files in $PROFILE"
