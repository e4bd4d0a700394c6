# SPDX-License-Identifier: MIT
# Thin wrappers over the CMake presets; every target first installs what is missing.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL ?= $(JOBS)
export CTEST_PARALLEL_LEVEL ?= $(JOBS)

.PHONY: all run test bench fuzz package deps clean

all: test

deps:
	@scripts/install-deps

run: deps
	cmake --preset dev
	cmake --build --preset dev --target tree_demo
	build/dev/demo/tree_demo

test: deps
	cmake --workflow --preset dev
	cmake --workflow --preset asan
	cmake --workflow --preset clang
	cmake --workflow --preset libcxx
	cmake --workflow --preset tsan
	cmake --workflow --preset hardened
	cmake --workflow --preset release

clean:
	rm -rf build

# BENCH=full: 10^5 and 10^6 nodes, more and longer samples (most of an hour instead of two and
# a half minutes; bench/README.md).
bench: deps
	cmake --preset release
	cmake --build --preset release --target tree_bench
	build/release/bench/tree_bench $(if $(filter full,$(BENCH)),--full)

fuzz: deps
	cmake --preset clang
	cmake --build --preset clang --target tree_fuzz
	scripts/run-fuzz build/clang/fuzz/tree_fuzz $${FUZZ_SECONDS:-300}

package: deps
	cmake --preset package
	cmake --build --preset package
