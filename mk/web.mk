# The browser build (WebAssembly through Debian's emscripten).
#   make web           installs what is missing, builds the libraries once into
#                      build/web-deps (from Debian source packages), then the game
#                      into build/web (index.html, .js, .wasm, .data)
#   make web-run       serves build/web on http://127.0.0.1:8080/ (PORT=N for another)
#   make test-web      builds, then drives headless chromium through the page
#   make bench-web     the browser's benchmark rows (also run by make bench)
# WEB_JOBS sets the library build jobs (all cores by default).
WEB_PACKAGES := emscripten dpkg-dev cmake ninja-build pkg-config chromium python3-websocket
WEB_JOBS ?= $(shell nproc)
PORT ?= 8080

.PHONY: web web-tools web-deps web-run test-web bench-web

web-tools:
	@bash tools/web/apt-setup.sh $(WEB_PACKAGES)

web-deps: web-tools
	@JOBS=$(WEB_JOBS) bash tools/web/build-deps.sh build/web-deps

web: web-deps
	cmake --preset web >/dev/null
	cmake --build --preset web
	@echo "The page is in build/web; 'make web-run' serves it."

web-run:
	@test -f build/web/kovan-cycling.wasm || { echo "build/web is empty: run 'make web' first"; exit 1; }
	@/usr/bin/python3 tools/web/serve.py --port $(PORT) build/web

# The page in headless chromium, against the native build of PRESET for the
# comparisons (home screen picture, dumps of the same script and seed).
test-web: web build
	/usr/bin/python3 tools/web/test_web.py --web build/web --native build/$(PRESET)/kovan-cycling --out build/web-test

# The browser rows of `make bench`: transfer size, first frame, ride frame CPU
# against the native release build (whose present probe counts its frames).
bench-web: web release bench-deps
	/usr/bin/python3 bench/web/web_bench.py --web build/web --native build/release/kovan-cycling \
	  --probe build/release/bench/libkc-present-probe.so
