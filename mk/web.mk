# The browser build (WebAssembly through Debian's emscripten).
#   make web           installs what is missing, builds the libraries once into
#                      build/web-deps (on threads) and build/web-deps-nothreads
#                      (from Debian source packages), then the game both ways
#                      and puts the page together in build/web
#                      (tools/web/package.py): any static host serves it
#   make web-run       serves build/web through the online services' server
#                      (kovan-services --web) on http://127.0.0.1:8080/ (PORT=N
#                      for another port), so the page's scores and saves go to
#                      it; HOST=0.0.0.0 serves it to the local network over
#                      HTTPS, with a self-signed certificate made on first use
#                      in build/web-cert, or CERT=FILE KEY=FILE
#   make web-run-static  the same page from a plain static server (serve.py)
#   make test-web      builds, then drives the page in Debian's chromium,
#                      firefox-esr and WebKitGTK (WEB_ENGINES=chromium,... for some)
#   make bench-web     the browser's benchmark rows (also run by make bench)
# WEB_JOBS sets the library build jobs (all cores by default).
WEB_PACKAGES := emscripten dpkg-dev cmake ninja-build pkg-config chromium python3-websocket \
                firefox-esr webkit2gtk-driver python3-selenium xvfb xauth \
                vorbis-tools librsvg2-bin python3-fonttools brotli openssl
WEB_JOBS ?= $(shell nproc)
PORT ?= 8080
HOST ?= 127.0.0.1
WEB_ENGINES ?= chromium,firefox,webkit
# The static server `make web-run-static` starts; it takes --host, --port, --https, --cert,
# --key and the folder.
WEB_SERVER ?= /usr/bin/python3 tools/web/serve.py

.PHONY: web web-tools web-deps web-run web-run-static test-web bench-web

web-tools:
	@bash tools/web/apt-setup.sh $(WEB_PACKAGES)

web-deps: web-tools
	@JOBS=$(WEB_JOBS) THREADS=1 bash tools/web/build-deps.sh build/web-deps
	@JOBS=$(WEB_JOBS) THREADS=0 WEB_DEPS_SRC=build/web-deps/src bash tools/web/build-deps.sh build/web-deps-nothreads

web: web-deps
	cmake --preset web >/dev/null
	cmake --build --preset web
	cmake --preset web-nothreads >/dev/null
	cmake --build --preset web-nothreads
	/usr/bin/python3 tools/web/package.py --threads build/web-build/web --nothreads build/web-build-nothreads/web \
	  --out build/web
	@echo "The page is in build/web; 'make web-run' serves it."

# Loopback is a secure context over plain HTTP; any other address needs HTTPS.
WEB_LOOPBACK = $(filter 127.0.0.1 localhost ::1,$(HOST))
WEB_TLS = $(if $(CERT),--cert $(CERT) --key $(KEY),$(if $(WEB_LOOPBACK),,--https))

# The page from the online services' own server: one origin for the page and
# the services (the page signs in there by itself), with the isolation headers
# and the pre-compressed files. Its data folder is SERVICES_DATA, as for
# `make services`.
web-run: deps
	@test -f build/web/index.html || { echo "build/web is empty: run 'make web' first"; exit 1; }
	@cmake --preset release >/dev/null && cmake --build --preset release --target kovan-services >/dev/null
	@tls="$(if $(CERT),--cert $(CERT) --key $(KEY))"; \
	if [ -z "$$tls" ] && [ -z "$(WEB_LOOPBACK)" ]; then \
	  set -- $$(/usr/bin/python3 tools/web/serve.py --make-cert --cert-dir build/web-cert) && tls="--cert $$1 --key $$2"; \
	  echo "The certificate is self-signed: a browser warns once; accept it to play."; \
	fi; \
	./build/release/kovan-services --listen $(HOST):$(PORT) --web build/web --data-dir $(SERVICES_DATA) $$tls

# The page from a plain static server (tools/web/serve.py) instead, with the
# same HOST, PORT, CERT and KEY; NO_ISOLATION=1 leaves out the isolation
# headers, as an ordinary static host does.
web-run-static:
	@test -f build/web/index.html || { echo "build/web is empty: run 'make web' first"; exit 1; }
	@$(WEB_SERVER) --host $(HOST) --port $(PORT) $(WEB_TLS) --cert-dir build/web-cert \
	  $(if $(NO_ISOLATION),--no-isolation) build/web

# The page in each engine, against the native build of PRESET for the
# comparisons (home screen picture, dumps of the same script and seed).
test-web: web build
	/usr/bin/python3 tools/web/test_web.py --web build/web --native build/$(PRESET)/kovan-cycling --out build/web-test \
	  --engines $(WEB_ENGINES)

# The browser rows of `make bench`: a first visit's bytes over the wire and
# first frame, the page served by the release kovan-services; ride frame CPU
# against the native release build (whose present probe counts its frames).
bench-web: web release bench-deps
	/usr/bin/python3 bench/web/web_bench.py --web build/web --native build/release/kovan-cycling \
	  --services build/release/kovan-services --probe build/release/bench/libkc-present-probe.so
