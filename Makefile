# The two set-up commands of the README, and the rest of the routine work.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
WINDOWS_BUILD ?= build-windows
ARM64_BUILD ?= build-arm64
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

PACKAGE_BUILD ?= build-package
INSTALL_BUILD ?= build-install
BENCH_BUILD ?= build-bench
# Installs the system packages a target needs when any is missing.
DEPS = tools/install-deps
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON

.PHONY: all build test demo bench sanitize windows windows-package arm64 clean install package

all: build

build:
	$(DEPS) build
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Only the programs and the demo's helper: no tests.
demo:
	$(DEPS) build
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target missions Pellork corvane-show corvane_demo
	demo/run-demo $(BUILD)

# The programs, their manual pages and the README under PREFIX (DESTDIR is
# honoured for staging), from a packager's build in $(INSTALL_BUILD): a plain
# Release build of the programs alone, without the tests, with warnings left
# warnings, and no package installed for it.
install:
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX)

# A Debian package of the same, in $(PACKAGE_BUILD): a Release build of the
# programs alone with the distribution's hardening flags, stripped.
package:
	$(DEPS) build package
	flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" \
	          dpkg-buildflags --get "$$1"; }; \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_FLAGS="$$(flags CPPFLAGS) $$(flags CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(flags LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# The benchmarks, in a build directory of their own.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BENCHMARKS=ON \
	  -DCORVANE_WERROR=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target corvane_bench
	$(BENCH_BUILD)/bench/corvane_bench

sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Statically linked .exe files for 64-bit and 32-bit Windows, with MinGW-w64.
windows:
	$(DEPS) windows
	for arch in x86_64:win64 i686:win32; do \
	  cmake -S . -B $(WINDOWS_BUILD)/$${arch#*:} -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR=ON \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$${arch%:*}.cmake && \
	  cmake --build $(WINDOWS_BUILD)/$${arch#*:} -j $(JOBS) || exit 1; \
	done

# The zips for Windows sysops, from the builds of make windows:
# $(WINDOWS_BUILD)/corvane-VERSION-win64.zip and -win32.zip.
windows-package: windows
	for arch in win64 win32; do \
	  (cd $(WINDOWS_BUILD)/$$arch && cpack -G ZIP -B "$(abspath $(WINDOWS_BUILD))") || exit 1; \
	done

# Linux on 64-bit ARM, with the system's cross compiler.
arm64:
	$(DEPS) arm64
	cmake -S . -B $(ARM64_BUILD) -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
	cmake --build $(ARM64_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(INSTALL_BUILD) $(BENCH_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) \
	  $(WINDOWS_BUILD) $(ARM64_BUILD)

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
