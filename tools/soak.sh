#!/usr/bin/env bash
# The long soak: the autoplay ride of the sanitizer build for an hour of game
# time, twice with the same seed, with random taps and pauses. Prints the live
# objects and resident memory per quarter, the peak memory, and whether both
# rides ended in the same state; fails on a sanitizer report, a growth or a
# difference. The long ride with continues is run for the same length: from
# its tenth minute the live objects and the obstacles on the road must stay flat.
#
#   tools/soak.sh [BUILD_DIR]     (default build/debug, the debug preset)
#   SOAK_SECONDS=3660 SOAK_SEED=7 tools/soak.sh
#
# The seconds are seconds of frames; the pauses stop game time, hence a little
# over the hour.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build/debug}
tests=$build/tests/kc-tests
if [ ! -x "$tests" ]; then
  echo "soak: $tests not found; build the debug preset first (make build)" >&2
  exit 2
fi
if ! grep -q 'KC_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "soak: warning: $build is not a sanitizer build; nothing will catch memory errors" >&2
fi

seconds=${SOAK_SECONDS:-3660}
seed=${SOAK_SEED:-7}
echo "soak: riding $seconds s of frames, seed $seed, two rides side by side ($build)"
start=$(date +%s)
status=0
KC_SOAK_SECONDS=$seconds KC_SOAK_LONG_SECONDS=$seconds KC_SOAK_SEED=$seed SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$tests" --gtest_filter='Soak.AutoplayRide*:Soak.LongRide*' --gtest_brief=1 || status=$?
echo "soak: $(( $(date +%s) - start )) s of wall time, $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
