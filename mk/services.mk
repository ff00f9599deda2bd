# The online services' server, kovan-services (docs/services-api.md).
#   make services    builds it and serves on 127.0.0.1:8787 with SQLite in SERVICES_DATA
# Its packages join the project's (so `make test` installs them): HTTP, its two
# databases, hashing, and PostgreSQL itself and openssl for its tests.
SERVICES_PACKAGES := libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev postgresql openssl
PACKAGES += $(SERVICES_PACKAGES)
SERVICES_DATA ?= $(HOME)/.local/share/kovan-services
SERVICES_LISTEN ?= 127.0.0.1:8787

.PHONY: services

# Only the server is built (not the game and its benchmarks).
services: deps
	cmake --preset release >/dev/null
	cmake --build --preset release --target kovan-services
	./build/release/kovan-services --listen $(SERVICES_LISTEN) --data-dir $(SERVICES_DATA)
