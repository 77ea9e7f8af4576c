# Front door: `make run` builds and starts Nerix.exe, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build test run clean

all: build

setup:
	@tools/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@tools/with-wine --xvfb tools/run-tests $(BUILD)

run: build
	@tools/with-wine tools/run-nerix $(BUILD)

clean:
	rm -rf $(BUILD)
