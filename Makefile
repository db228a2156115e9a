# Thin wrapper over CMake. `make run` builds the program and its data files and starts
# it in this terminal; `make test` builds everything and runs the whole suite.
BUILD     ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS      ?= $(shell nproc)
PREFIX    ?= /usr/local
DESTDIR   ?=
ROOT      := $(dir $(abspath $(lastword $(MAKEFILE_LIST))))

.PHONY: all deps configure build run install test test-asan fuzz-build bench deb deb-fresh clean

all: build

deps:
	@bash $(ROOT)scripts/deps.sh

configure: deps
	@cmake -S $(ROOT) -B $(ROOT)$(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(ROOT)$(BUILD) -j $(JOBS)

# The program, its data files and pa91-print only: not the tests.
run: configure
	@cmake --build $(ROOT)$(BUILD) -j $(JOBS) --target pa91_program
	@$(ROOT)$(BUILD)/c/PA91/pa91

# Installs into $(DESTDIR)$(PREFIX): bin/pa91, share/pa91 (data files), share/man/man1.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(ROOT)$(BUILD) --prefix "$(PREFIX)"

test: build
	@cd $(ROOT)$(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S $(ROOT) -B $(ROOT)$(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPA91_SANITIZE=ON >/dev/null
	@cmake --build $(ROOT)$(ASAN_BUILD) -j $(JOBS)
	@cd $(ROOT)$(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Everything built with clang, AddressSanitizer, UndefinedBehaviorSanitizer and the
# libFuzzer targets (so clang's warnings are errors there too), then every fuzz target
# over its seed corpus. Installs clang as root (scripts/deps.sh --fuzz).
fuzz-build:
	@bash $(ROOT)scripts/deps.sh --fuzz
	@cmake -S $(ROOT) -B $(ROOT)$(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPA91_LIBFUZZER=ON >/dev/null
	@cmake --build $(ROOT)$(FUZZ_BUILD) -j $(JOBS)
	@cd $(ROOT)$(FUZZ_BUILD) && ctest -L fuzz --output-on-failure -j $(JOBS)

bench: build
	@bash $(ROOT)scripts/deps.sh --bench
	@$(ROOT)$(BUILD)/bench/pa91_bench
	@bash $(ROOT)bench/startup_perf.sh $(ROOT)$(BUILD)/c/PA91/pa91
	@bash $(ROOT)bench/batch_job.sh $(ROOT)$(BUILD)

# The Debian package, built with the Debian tools from a copy of the sources in
# $(BUILD)/deb (dpkg-buildpackage writes beside the tree it builds), then checked by
# lintian: $(BUILD)/deb/pa91_VERSION_ARCH.deb.
DEB_DIR := $(ROOT)$(BUILD)/deb
deb:
	@bash $(ROOT)scripts/deps.sh --deb
	@rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/pa91
	@cd $(ROOT) && tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C $(DEB_DIR)/pa91
	@cd $(DEB_DIR)/pa91 && dpkg-buildpackage -b -us -uc -j$(JOBS) >$(DEB_DIR)/build.log 2>&1 || \
	  { tail -40 $(DEB_DIR)/build.log; exit 1; }
	@lintian --fail-on error $(DEB_DIR)/pa91_*.changes
	@bash $(ROOT)tests/install/deb.sh $(DEB_DIR)/pa91_*.deb
	@ls $(DEB_DIR)/pa91_*.deb

# The package just built, installed with apt-get on a fresh minimal Debian 12 made with
# debootstrap in $(BUILD)/deb-fresh (its tarball is kept there for the next run), and
# its programs run there by a user who is not root, then removed. Runs as root.
deb-fresh: deb
	@bash $(ROOT)scripts/deb_fresh_test.sh $(ROOT)$(BUILD)

clean:
	rm -rf $(ROOT)$(BUILD) $(ROOT)$(ASAN_BUILD) $(ROOT)$(FUZZ_BUILD)
