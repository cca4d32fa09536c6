# Thin wrapper over CMake. `make demo` and `make test` do all the set-up.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps build demo test test-release test-sanitize bench clean

all: build

deps:
	@./scripts/setup-deps

$(BUILD)/release/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

$(BUILD)/sanitize/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD)/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFX_SANITIZE=ON $(CMAKE_FLAGS)

build: $(BUILD)/release/CMakeCache.txt
	cmake --build $(BUILD)/release -j $(JOBS)

demo: build
	./$(BUILD)/release/fx gallery -o out/gallery

test-release: build
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

test-sanitize: $(BUILD)/sanitize/CMakeCache.txt
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)/sanitize --output-on-failure -j $(JOBS)

test: test-release test-sanitize

bench: | deps
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFX_BENCH=ON -DFX_TESTS=OFF
	cmake --build $(BUILD)/bench -j $(JOBS)
	./bench/run $(BUILD)/bench

clean:
	rm -rf $(BUILD) out
