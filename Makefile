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
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(ARM64_BUILD)

# Fuzzing: every target in fuzz/ for FUZZ_SECONDS each, from the seeds our own
# code writes, keeping what it finds in build-fuzz/corpus. Needs clang++ with
# libFuzzer (Debian: clang libclang-rt-14-dev).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(sort $(basename $(notdir $(wildcard fuzz/*_fuzz.cc))))

.PHONY: fuzz
fuzz:
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++ with libFuzzer (Debian: clang libclang-rt-14-dev)"; exit 1; }
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCORVANE_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	$(FUZZ_BUILD)/fuzz/make_seeds $(FUZZ_BUILD)/seeds
	@for target in $(FUZZ_TARGETS); do \
	  echo "== $$target for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target $(FUZZ_BUILD)/seeds/$$target $(FUZZ_BUILD)/findings; \
	  $(FUZZ_BUILD)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$target- $(FUZZ_BUILD)/corpus/$$target \
	    $(FUZZ_BUILD)/seeds/$$target $$(ls -d fuzz/regressions/$$target 2>/dev/null) || exit 1; \
	done
