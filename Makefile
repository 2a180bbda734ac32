# Each target does its own set-up: missing Debian packages are installed first.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all setup build test-build asan windows windows-test-build fuzz-build fuzz fuzz-smoke web serve-web run test bench install package clean
all: build

# Every group of packages; each target below installs only the groups it needs (scripts/setup).
setup:
	@scripts/setup

# The programs alone; the tests are built by make test (CMake's BUILD_TESTING), and a build
# keeps whichever it was configured with last.
build:
	@scripts/setup build
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The release build with its tests, which make test runs.
test-build:
	@scripts/setup build test package
	@cmake --preset release -DBUILD_TESTING=ON >/dev/null
	@cmake --build --preset release -j $(JOBS)

asan:
	@scripts/setup build test
	@cmake --preset asan -DBUILD_TESTING=ON >/dev/null
	@cmake --build --preset asan -j $(JOBS)

# The programs for 64-bit Windows, cross-built with MinGW-w64: build/windows/Pakmor.exe,
# pakmorctl.exe and zorbel.exe (one file each).
windows:
	@scripts/setup build windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# The same with the editor's suites for Wine, which make test runs.
windows-test-build:
	@scripts/setup build windows test
	@cmake --preset windows -DBUILD_TESTING=ON >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# The browser page (WebAssembly) in build/web; serve-web serves it on 127.0.0.1.
web:
	@scripts/setup build web
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

serve-web: web
	@scripts/serve-web

# libFuzzer targets (clang); make fuzz runs each for FUZZ_SECONDS, FUZZ_JOBS at a time;
# FUZZ_RUNS stops each target earlier after that many runs, FUZZ_TARGETS picks some of them.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 3
fuzz-build:
	@scripts/setup build test
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzzers -j $(JOBS)

fuzz: fuzz-build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_RUNS="$(FUZZ_RUNS)" FUZZ_TARGETS="$(FUZZ_TARGETS)" fuzz/run build/fuzz

# Each target for a few seconds over its seed corpus (part of make test).
fuzz-smoke: fuzz-build
	ctest --test-dir build/fuzz -L fuzz-smoke -j $(FUZZ_JOBS) --output-on-failure

# Without a display, a virtual one (Xvfb) is installed for xvfb-run.
run: build
	@scripts/setup display
	@scripts/run-example

test: test-build asan fuzz-build web windows-test-build
	ctest --preset release
	ctest --preset windows
	ctest --preset asan -L 'zorbel|params|ui|ctl|faults'
	ctest --test-dir build/fuzz -L fuzz-smoke -j $(FUZZ_JOBS) --output-on-failure

# The native figures, then the browser page's beside them on the same data and processors.
bench: build web windows-test-build
	@scripts/setup bench
	@bench/run; status=$$?; bench/web-page || status=1; bench/windows-start || status=1; exit $$status

install: build
	cmake --install build/release --prefix $(PREFIX)

# The .deb of the programs and the Windows zip of the three, in build/.
package: build web windows
	@scripts/setup package
	cd build/release && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX=$(CURDIR)/build
	@cmake --build --preset windows --target windows_zip

clean:
	rm -rf build
