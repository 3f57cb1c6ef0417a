# make run   - install what is missing, build, start Kestrix
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks (optimised build)
# make test-win32 - cross-build for Windows and run its tests under Wine
SHELL := /bin/bash
JOBS ?= $(shell nproc)

.PHONY: all deps build run test test-dev test-tsan test-win32 bench clean

all: build

deps:
	@scripts/install-deps

build/dev/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset dev

build: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)

# Without a display there is no desktop to drive: run the demo script on the
# simulated desktop instead and say so.
run: build
	@if [ -z "$$DISPLAY" ]; then \
	  echo "No display found: running examples/hello.txt on the simulated desktop."; \
	  build/dev/src/cli/kestrix-run --desktop sim:examples/client.json --lang en \
	    --line-delay 0 examples/hello.txt; \
	else \
	  KESTRIX_SCENARIO=examples/client.json build/dev/src/app/ui/kestrix /s$(CURDIR)/examples/hello.txt; \
	fi

test: test-dev test-tsan

test-dev: build
	ctest --preset dev

test-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

# Not part of `make test`: it needs MinGW-w64 and Wine, which `deps` does not install.
test-win32:
	@scripts/install-deps --win32
	scripts/build-win32-deps
	cmake --preset mingw64
	cmake --build --preset mingw64 -j $(JOBS)
	scripts/test-win32

bench:
	@scripts/install-deps --bench
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do $$b; done

clean:
	rm -rf build
