# The two commands of the README: `make run` plays, `make test` tests.
# Each installs the Debian packages the project needs when they are missing.

PACKAGES := g++ cmake ninja-build pkg-config clang-format libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev \
            libsdl2-mixer-dev libbox2d-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev libxcb1-dev \
            fonts-dejavu-core libcurl4-openssl-dev
PRESET ?= debug
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps bench-deps install-packages box2d-source release-profile run test bench build release clean screenshots

# The benchmarks also measure under Xvfb, count system calls with strace, unpack
# their fixed draw list with xz and run the peer (supertux) beside the game.
BENCH_PACKAGES := xvfb xauth strace xz-utils supertux

deps:
	@$(MAKE) --no-print-directory install-packages WANT="$(PACKAGES)"

bench-deps:
	@$(MAKE) --no-print-directory install-packages WANT="$(BENCH_PACKAGES)"

install-packages:
	@missing=""; for p in $(WANT); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

# The release build compiles Box2D from its Debian source when it can be had
# (tools/box2d-source.sh), else it links Debian's library.
box2d-source: deps
	@bash tools/box2d-source.sh build/box2d-src || echo "Box2D's source not unpacked: the release build links Debian's library"

# It is also compiled with the profile of a headless autoplay ride
# (tools/release-profile.sh); without one it builds as before.
release-profile: box2d-source
	bash tools/release-profile.sh

release: release-profile
	cmake --preset release >/dev/null
	cmake --build --preset release

# Only the game: the release preset also builds the benchmarks, which play needs not.
run: box2d-source
	cmake --preset release >/dev/null
	cmake --build --preset release --target kovan-cycling
	./build/release/kovan-cycling

test: build
	ctest --preset $(PRESET)

# Every group of rows runs even when an earlier one misses a goal; the exit
# status is then that of the first that did.
bench: release bench-deps
	@status=0; ./build/release/bench/kc-bench-suite || status=$$?; \
	$(MAKE) --no-print-directory bench-web || { s=$$?; [ $$status -ne 0 ] || status=$$s; }; \
	exit $$status

screenshots: release
	bash tools/screenshots.sh build/release/kovan-cycling docs

clean:
	rm -rf build

# Further targets (fuzz, soak, tsan) live in mk/.
-include mk/*.mk
