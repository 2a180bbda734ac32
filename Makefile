# Each target does its own set-up: missing Debian packages are installed first.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all setup build asan run test bench install package clean
all: build

setup:
	@scripts/setup

build: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

run: build
	@scripts/run-example

test: build asan
	ctest --preset release
	ctest --preset asan -L 'zorbel|params|ui'

bench: build
	@bench/run

install: build
	cmake --install build/release --prefix $(PREFIX)

# The .deb of both programs, in build/.
package: build
	cd build/release && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX=$(CURDIR)/build

clean:
	rm -rf build
