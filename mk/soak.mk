# The long autoplay soak and the ThreadSanitizer run of the provider hand-off.
#   make soak-ride   an hour of game time under ASan/UBSan (SOAK_SECONDS, SOAK_SEED)
#   make tsan        the tsan preset, then the tests of threads (hand-off, store, picture fetch, rides
#                    replayed side by side) under ThreadSanitizer
SOAK_SECONDS ?= 3660
SOAK_SEED ?= 7
TSAN_TESTS := ProviderHandOff.*:ProviderThread.*:OrbelinSdk.*:PlayGameScript.*:SettingsStoreTest.*:PictureFetchTest.*:RideVerify.RidesReplayedOnManyThreadsAtOnceEndAsOneReplayedAlone

.PHONY: soak-ride tsan

soak-ride: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug
	SOAK_SECONDS=$(SOAK_SECONDS) SOAK_SEED=$(SOAK_SEED) bash tools/soak.sh build/debug

tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	  ./build/tsan/tests/kc-tests --gtest_filter='$(TSAN_TESTS)'

# `make soak` runs the store kill campaign (mk/reliability.mk) and the hour-long ride.
soak: soak-ride
