# make run   - install what is missing, build, start Kestrix
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks (optimised build)
# make bench-build - build the benchmarks without running them (make test does)
# make test-2core - the dev build's tests on two cores kept busy by two other processes
# make test-windows - cross-build both Windows flavours (64-, then 32-bit) and run their
#                     tests under Wine
# make test-win32 - the same for the 64-bit flavour only
SHELL := /bin/bash
JOBS ?= $(shell nproc)

.PHONY: all deps build build-program run test test-dev test-tsan test-2core test-windows \
	test-win32 test-win32-32 win32-deps bench bench-build clean

all: build

deps:
	@scripts/install-deps

build/dev/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset dev

build: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)

# The two programs and what they link, without the tests.
build-program: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS) --target kestrix kestrix-run

# Without a display there is no desktop to drive: run the demo script on the
# simulated desktop instead and say so.
run: build-program
	@if [ -z "$$DISPLAY" ]; then \
	  echo "No display found: running examples/hello.txt on the simulated desktop."; \
	  build/dev/src/cli/kestrix-run --desktop sim:examples/client.json --lang en \
	    --line-delay 0 examples/hello.txt; \
	else \
	  KESTRIX_SCENARIO=examples/client.json build/dev/src/app/ui/kestrix /s$(CURDIR)/examples/hello.txt; \
	fi

# Every test: the Linux build's, its concurrency tests under TSan, the benchmarks built (a
# benchmark that no longer compiles fails here; none is run for its time), then both
# Windows flavours' under Wine.
test: test-dev test-tsan bench-build test-windows

test-dev: build
	ctest --preset dev

# Confined to two cores beside two busy processes: every test must hold there.
test-2core: build
	scripts/test-2core

# Only the programs of the concurrency tests, the ones the tsan preset runs.
test-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target kestrix_concurrency_tests
	ctest --preset tsan

# The Windows builds need MinGW-w64 and Wine, which win32-deps installs (`deps` does not).
# test-windows runs both flavours' tests even when the first fails, and fails if either did.
test-windows: win32-deps
	@status=0; \
	$(MAKE) --no-print-directory test-win32 || status=1; \
	$(MAKE) --no-print-directory test-win32-32 || status=1; \
	exit $$status

win32-deps:
	@scripts/install-deps --win32

test-win32: win32-deps
	scripts/build-win32-deps 64
	cmake --preset mingw64
	cmake --build --preset mingw64 -j $(JOBS)
	scripts/test-win32 64

test-win32-32: win32-deps
	scripts/build-win32-deps 32
	cmake --preset mingw32
	cmake --build --preset mingw32 -j $(JOBS)
	scripts/test-win32 32

# OpenCV (install-deps --bench) is only a peer to compare with: without it the search
# benchmark builds without that comparison.
bench-build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target kestrix_benchmarks

bench:
	@scripts/install-deps --bench
	$(MAKE) --no-print-directory bench-build
	@for b in build/release/bench/bench_*; do $$b; done

clean:
	rm -rf build
