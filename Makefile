# make run   - install what is missing, build, start Kestrix (on the real desktop)
# make run-sim - the same on the simulated desktop of examples/client.json
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks (optimised build)
# make bench-build - build the optimised benchmarks without running them (make test
#                     compiles them in the dev build)
# make test-2core - the dev build's tests on two cores kept busy by two other processes
# make test-windows - cross-build both Windows flavours (64-, then 32-bit) and run their
#                     tests under Wine
# make test-win32 - the same for the 64-bit flavour only
# make test-win32-32-qt - the 32-bit flavour with its Qt and kestrix.exe (make test builds
#                     and tests that flavour without them)
# make dist-windows - both flavours' program folders (kestrix.exe and what it needs),
#                     zipped into build/dist
# make fuzz  - build the fuzz targets with clang and libFuzzer and fuzz each for
#              FUZZ_SECONDS (60); new inputs go to build/fuzz/corpus, crashes to build/fuzz
# make soak  - the soak of 99 scripts for SOAK_SECONDS (600), under ASan, then under TSan
SHELL := /bin/bash
JOBS ?= $(shell nproc)

.PHONY: all deps build build-program run run-sim test test-dev test-tsan test-2core test-windows \
	test-win32 test-win32-32 test-win32-32-qt dist-windows win32-deps bench bench-build clean fuzz soak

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
# simulated desktop instead and say so. With one, the window acts on the real desktop;
# run-sim opens it on the example scenario. Both keep their settings and scripts in
# RUN_HOME, outside build/, so that make clean leaves them.
RUN_HOME ?= $(CURDIR)/run-home
run: build-program
	@if [ -z "$$DISPLAY" ]; then \
	  echo "No display found: running examples/hello.txt on the simulated desktop."; \
	  build/dev/src/cli/kestrix-run --desktop sim:examples/client.json --lang en \
	    --line-delay 0 examples/hello.txt; \
	else \
	  KESTRIX_HOME=$(RUN_HOME) build/dev/src/app/ui/kestrix /s$(CURDIR)/examples/hello.txt; \
	fi

run-sim: build-program
	KESTRIX_HOME=$(RUN_HOME) KESTRIX_SCENARIO=examples/client.json \
	  build/dev/src/app/ui/kestrix /s$(CURDIR)/examples/hello.txt

# Every test: the Linux build's, its concurrency tests under TSan, then both Windows
# flavours' under Wine. The dev build compiles the benchmarks too (one that no longer
# compiles fails here; none is run for its time), so no optimised tree is built for them.
test: test-dev test-tsan test-windows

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

# Each flavour's Qt comes from the cache outside the clone (scripts/build-win32-qt builds
# it once per machine); the preset then builds kestrix.exe and lays out its folder.
test-win32: win32-deps
	scripts/build-win32-deps 64
	qt=$$(scripts/build-win32-qt 64) && cmake --preset mingw64 -DKESTRIX_WIN32_QT="$$qt"
	cmake --build --preset mingw64 -j $(JOBS)
	scripts/test-win32 64

# The 32-bit flavour in make test is built without Qt (no kestrix.exe): a second Qt
# build would take a fresh two-core CI machine past its time (docs/win32-backend.md).
# test-win32-32-qt builds it with its Qt, kestrix.exe and the window's tests.
test-win32-32: win32-deps
	scripts/build-win32-deps 32
	cmake --preset mingw32 -DKESTRIX_WIN32_QT=
	cmake --build --preset mingw32 -j $(JOBS)
	scripts/test-win32 32

test-win32-32-qt: win32-deps
	scripts/build-win32-deps 32
	qt=$$(scripts/build-win32-qt 32) && cmake --preset mingw32 -DKESTRIX_WIN32_QT="$$qt"
	cmake --build --preset mingw32 -j $(JOBS)
	scripts/test-win32 32

# The program's folder of each flavour (kestrix.exe with its DLLs and plug-ins), with the
# program and the runtime DLLs stripped of their debugging information, packed as build/dist/kestrix-win64.zip
# and build/dist/kestrix-win32.zip.
dist-windows: win32-deps
	@for bits in 64 32; do \
	  triple=$$([ $$bits = 64 ] && echo x86_64 || echo i686)-w64-mingw32; \
	  stage=build/dist/win$$bits; \
	  scripts/build-win32-deps $$bits && \
	  qt=$$(scripts/build-win32-qt $$bits) && \
	  cmake --preset mingw$$bits -DKESTRIX_WIN32_QT="$$qt" >/dev/null && \
	  cmake --build --preset mingw$$bits -j $(JOBS) --target kestrix && \
	  rm -rf $$stage build/dist/kestrix-win$$bits.zip && mkdir -p $$stage && \
	  cp -r build/mingw$$bits/kestrix $$stage/ && $$triple-strip $$stage/kestrix/kestrix.exe $$stage/kestrix/lib*.dll && \
	  (cd $$stage && cmake -E tar cf ../kestrix-win$$bits.zip --format=zip kestrix) && \
	  rm -rf $$stage && echo "dist-windows: build/dist/kestrix-win$$bits.zip" || exit 1; \
	done

# OpenCV (install-deps --bench) is only a peer to compare with: without it the search
# benchmark builds without that comparison.
bench-build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target kestrix_benchmarks

bench:
	@scripts/install-deps --bench
	$(MAKE) --no-print-directory bench-build
	@for b in build/release/bench/bench_*; do $$b; done

FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
fuzz:
	@scripts/install-deps --fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t build/fuzz/crashes/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  build/fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 \
	    -artifact_prefix=build/fuzz/crashes/$$t/ build/fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

SOAK_SECONDS ?= 600
soak: build
	KESTRIX_SOAK_SECONDS=$(SOAK_SECONDS) build/dev/tests/engine/kestrix_soak
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target kestrix_soak
	KESTRIX_SOAK_SECONDS=$(SOAK_SECONDS) build/tsan/tests/engine/kestrix_soak

clean:
	rm -rf build
