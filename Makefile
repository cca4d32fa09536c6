# Thin wrapper over CMake. `make demo` and `make test` do all the set-up.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

PREFIX ?= /usr/local

.PHONY: all deps build install demo test test-release test-sanitize test-debug test-thread bench clean

all: build

deps:
	@./scripts/setup-deps

$(BUILD)/release/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFX_STATIC=ON $(CMAKE_FLAGS)

$(BUILD)/sanitize/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD)/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFX_SANITIZE=ON $(CMAKE_FLAGS)

build: $(BUILD)/release/CMakeCache.txt
	cmake --build $(BUILD)/release -j $(JOBS)

# libfx.so, the headers, the tool, the CMake package and fx.pc under PREFIX.
install: build
	cmake --install $(BUILD)/release --prefix $(PREFIX)

demo: build
	./$(BUILD)/release/fx gallery -o out/gallery

test-release: build
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

test-sanitize: $(BUILD)/sanitize/CMakeCache.txt
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)/sanitize --output-on-failure -j $(JOBS)

# Unoptimised with the library's own checks on, linked with -flto so that a
# name defined twice in different ways fails the link (-Werror=odr): what
# inlining hides in the optimised builds shows here.
test-debug: | deps
	cmake -S . -B $(BUILD)/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFX_LTO=ON \
	  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/debug -j $(JOBS)
	ctest --test-dir $(BUILD)/debug --output-on-failure -j $(JOBS)

# ThreadSanitizer over the tests that run calls concurrently: effects on
# separate bitmaps in threads, rows on workers, and the tool's -j batch and --threads.
TSAN_TESTS = ^(Threads\.|Cli\.Batch|Cli\.Threads)
test-thread: | deps
	cmake -S . -B $(BUILD)/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFX_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/tsan -j $(JOBS) --target sweep_tests cli_tests fx_cli
	TSAN_OPTIONS=halt_on_error=1 \
	  ctest --test-dir $(BUILD)/tsan --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

test: test-release test-sanitize test-debug test-thread

bench: | deps
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFX_BENCH=ON -DFX_TESTS=OFF
	cmake --build $(BUILD)/bench -j $(JOBS)
	./bench/run $(BUILD)/bench

clean:
	rm -rf $(BUILD) out
