# Front door: `make run` builds and starts Nerix.exe, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Debian's GoogleTest sources (package googletest), built with each project.
GTEST_DIR ?= /usr/src/googletest

.PHONY: all setup configure build test native-test check-layers check-format format run dist dist-test bench clean fuzz-build fuzz fuzz-smoke

all: build

# tools/setup runs once per build tree (again when it changes).
setup: $(BUILD)/.setup-done

$(BUILD)/.setup-done: tools/setup
	@tools/setup
	@mkdir -p $(BUILD) && touch $@

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DNERIX_GTEST_DIR=$(GTEST_DIR) \
	  $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: check-layers check-format build native-test fuzz-smoke
	@tools/with-wine --xvfb tools/run-tests $(BUILD)
	@$(MAKE) --no-print-directory dist-test
	@echo "make test: retries: $$(cat $(BUILD)/test-retries 2>/dev/null || echo 0) (test runs whose Wine process printed nothing)"

# The zip and the installer in $(BUILD)/dist; the installer tried under Wine in a scratch prefix.
dist: build
	@tools/dist/make-dist $(BUILD)

dist-test: dist
	@tools/dist/test-install $(BUILD)

# No source folder includes one above it.
check-layers:
	@tools/check-layers

# The sources as clang-format (.clang-format) writes them; `make format` rewrites them so.
check-format: setup
	@tools/check-format

format: setup
	@tools/check-format --fix

# The pure code built for this machine under the sanitizers, with generated inputs.
native-test: setup
	@cmake -S tests/native -B $(BUILD)-native -DCMAKE_BUILD_TYPE=Debug -DNERIX_GTEST_DIR=$(GTEST_DIR) >/dev/null
	@cmake --build $(BUILD)-native -j $(JOBS)
	@ctest --test-dir $(BUILD)-native --output-on-failure

# Speed figures, ratios measured side by side in one run (minutes); the table in $(BUILD)/bench.txt.
bench: build
	@tools/with-wine --xvfb bench/run-bench $(BUILD)

# The libFuzzer harnesses (clang, address and undefined-behaviour sanitizers, no recovery).
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 3

fuzz-build: setup
	@cmake -S tests/fuzz -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)

# Each harness for FUZZ_SECONDS, from its seeds, the kept findings and what earlier runs found.
fuzz: fuzz-build
	@tests/fuzz/run-fuzz $(BUILD)-fuzz $(FUZZ_SECONDS)

# Part of make test: the seeds and kept findings replayed, then a few seconds of each harness.
fuzz-smoke: fuzz-build
	@tests/fuzz/run-fuzz $(BUILD)-fuzz $(FUZZ_SMOKE_SECONDS)

run: build
	@tools/with-wine tools/run-nerix $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-native $(BUILD)-fuzz
