# The two set-up commands of the README, and the rest of the routine work.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
WINDOWS_BUILD ?= build-windows
ARM64_BUILD ?= build-arm64
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: all build test demo bench sanitize windows arm64 clean install package

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	demo/run-demo $(BUILD)

# The programs, their manual pages and the README under PREFIX (DESTDIR is
# honoured for staging).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

bench:
	cmake -S . -B $(BUILD) -DCORVANE_BENCHMARKS=ON -DCORVANE_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target corvane_bench
	$(BUILD)/bench/corvane_bench

sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Statically linked .exe files for 64-bit and 32-bit Windows, with MinGW-w64.
windows:
	for arch in x86_64:win64 i686:win32; do \
	  cmake -S . -B $(WINDOWS_BUILD)/$${arch#*:} -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR=ON \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$${arch%:*}.cmake && \
	  cmake --build $(WINDOWS_BUILD)/$${arch#*:} -j $(JOBS) || exit 1; \
	done

# Linux on 64-bit ARM, with the system's cross compiler.
arm64:
	cmake -S . -B $(ARM64_BUILD) -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
	cmake --build $(ARM64_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD) $(ARM64_BUILD)
