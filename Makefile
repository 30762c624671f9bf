# Cambrel — the commands. `make run` starts the app, `make test` runs every test layer.
# Both install whatever is missing first (Debian packages, npm packages).

SHELL := /bin/bash
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)
export NODE_PATH := /usr/share/nodejs
FUZZ_SECONDS ?= 20

.PHONY: all setup build build-wasm build-ui build-native types build-update-test build-fuzz relay run-relay run test test-native test-wasm test-fuzz test-e2e test-release bench package release clean

all: build

setup:
	@scripts/setup.sh

build: setup build-wasm build-ui build-native

build-wasm:
	@cmake --preset wasm -DCAMBREL_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset wasm -j $(JOBS)

# The interface is built into ui/dist, which the native host embeds.
build-ui: build-wasm
	@npx vite build --config ui/vite.config.ts --logLevel warn

build-native: build-ui
	@cmake --preset native -DCAMBREL_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset native -j $(JOBS)

# The page's types of the view models and their copiers, written from their C++ field lists into
# web/view-models.d.ts and web/view-copies.js, and the wrappers and types of the store's declared
# actions (web/store-actions.*) and of the sheets' and past days' declared faces (web/sheets-face.*,
# web/past-face.*); the native tests fail while the files in the tree are not what the C++ says. It
# needs a built interface (any earlier one) but does not build it, since the page may not
# type-check until then.
types: setup
	@cmake --preset native -DCAMBREL_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset native -j $(JOBS) --target cambrel-view-types
	@build/native/tools/cambrel-view-types web

# The same host built against a loopback update server and a throw-away key, for the update test, and
# against a loopback rates relay whose certificate (made by the relay test) its web view accepts.
UPDATE_TEST := build/update-test
UPDATE_TEST_PORT := 47443
RATES_TEST_PORT := 47444
build-update-test: build-ui
	@mkdir -p $(UPDATE_TEST)/keys $(UPDATE_TEST)/ca
	@[ -f $(UPDATE_TEST)/keys/test.key ] || minisign -G -W -p $(UPDATE_TEST)/keys/test.pub -s $(UPDATE_TEST)/keys/test.key >/dev/null
	@cmake --preset native -B $(UPDATE_TEST) -DCAMBREL_WERROR=$(WERROR) \
	  -DCAMBREL_UPDATE_ENDPOINT=https://127.0.0.1:$(UPDATE_TEST_PORT)/downloads/cambrel/latest.json \
	  -DCAMBREL_UPDATE_PUBKEY=$$(base64 -w0 $(UPDATE_TEST)/keys/test.pub) \
	  -DCAMBREL_UPDATE_CA_BUNDLE=$(abspath $(UPDATE_TEST))/ca/ca.pem \
	  -DCAMBREL_RATES_URL=https://127.0.0.1:$(RATES_TEST_PORT) \
	  -DCAMBREL_TEST_TLS_CERTIFICATE=$(abspath $(UPDATE_TEST))/rates-ca/server.pem >/dev/null
	@cmake --build $(UPDATE_TEST) -j $(JOBS) --target cambrel-webdriver

# The rates relay (also part of build-native): build/native/relay/cambrel-relay.
relay: setup
	@cmake --preset native -DCAMBREL_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset native -j $(JOBS) --target cambrel-relay

# The relay's serve on http://127.0.0.1:8080 with loopback upstreams playing the three sources.
run-relay: relay
	@scripts/run-relay.sh

build-fuzz:
	@cmake --preset fuzz -DCAMBREL_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

run: build
	@build/native/host/cambrel

test: build build-fuzz build-update-test
	@$(MAKE) --no-print-directory test-native test-wasm test-fuzz test-e2e test-release

test-native:
	@ctest --preset native -j $(JOBS)

test-wasm:
	@node --test --disallow-code-generation-from-strings web/test/ $(wildcard ui/test/*.test.mjs)

test-fuzz:
	@scripts/fuzz.sh $(FUZZ_SECONDS)

test-e2e:
	@tests/e2e/run.sh

test-release:
	@tests/release/run.sh

# The Debian package, in build/native/package/.
package: build
	@cd build/native && cpack -G DEB

# make release VERSION=0.2.0 MINISIGN_KEY=/path/to/key [NOTES="..."]: package, signature, latest.json.
release: setup
	@VERSION="$(VERSION)" MINISIGN_KEY="$(MINISIGN_KEY)" NOTES="$(NOTES)" scripts/release.sh

bench: build
	@scripts/bench.sh

clean:
	rm -rf build ui/dist
