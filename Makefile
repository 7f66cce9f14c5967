# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Quick start: `make run` lists your home directory as a PekWM menu,
# `make test` runs the whole test suite. Both install the Debian packages
# they need when run as root, or print the apt-get line to run.

BUILD          ?= build
SANITIZE_BUILD ?= build-sanitize
# CI treats every compiler warning as an error.
WERROR         ?= $(if $(CI),ON,OFF)
JOBS           ?= $(shell nproc 2>/dev/null || echo 2)
# `make install` puts the programs under $(DESTDIR)$(PREFIX).
PREFIX         ?= /usr/local
# A folder of PekWM release sources (pekwm-0.2.1.tar.gz, ...): `make test`
# then builds those releases once, into PEKWM_CACHE, and runs the real-PekWM
# tests in each of them too. Without it they run in Debian's pekwm only.
PEKWM_SOURCES  ?=
PEKWM_CACHE    ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/quillfold/pekwm
PEKWM_LIST      = $(abspath $(BUILD))/pekwm-builds.txt

# What the build needs, and what the tests need beside it.
BUILD_PACKAGES = g++ cmake ninja-build pkg-config libgtest-dev libx11-dev libexpat1-dev
# GTK+ 2.0 and GTK 3 only for the tests: the programs that must follow a
# switch; xsettingsd, the settings manager that they follow.
TEST_PACKAGES  = libgtk2.0-dev libgtk-3-dev libadwaita-1-dev dconf-cli dconf-service dconf-gsettings-backend gsettings-desktop-schemas dmz-cursor-theme qt5ct qt6ct x11-xserver-utils x11-utils procps time git libglib2.0-bin adwaita-icon-theme papirus-icon-theme librsvg2-bin shared-mime-info strace xsettingsd xfce4-settings dbus xvfb xauth util-linux pekwm xdotool imagemagick python3 libbenchmark-dev \
                 groff-base mandoc bash-completion locales zsh fish makepkg libarchive-tools $(DEB_PACKAGES)
# What `make deb` needs beside the build's packages.
DEB_PACKAGES   = debhelper dpkg-dev fakeroot lintian
DEB_DIR       ?= $(BUILD)/deb
# What the PekWM releases need to build.
PEKWM_PACKAGES = libx11-dev libxext-dev libxft-dev libxinerama-dev libxrandr-dev libxpm-dev \
                 libxmu-dev libpng-dev libjpeg-dev libcurl4-openssl-dev libpango1.0-dev

CMAKE_FLAGS = -G Ninja -DQF_WERROR=$(WERROR)

.PHONY: all deps test-deps configure build run install uninstall deb pekwm-builds test test-sanitize fuzz clean

all: build

# Installs those of the Debian packages $(1) that are missing.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' "$$p" 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing </dev/null || exit 1; \
	  else \
	    echo "Some Debian packages are missing. Install them with:"; \
	    echo "  sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(BUILD_PACKAGES))

# The sort tests want a UTF-8 locale with a collation of its own; without
# one they skip.
test-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))
	@locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8' || [ "$$(id -u)" != 0 ] || \
	  localedef -i en_US -f UTF-8 en_US.UTF-8 || echo "Could not make the en_US.UTF-8 locale: its sort tests skip"

# The Debian packages quillfold and tintswap, checked with lintian, in
# $(DEB_DIR).
deb:
	$(call install_missing,$(BUILD_PACKAGES) $(DEB_PACKAGES))
	bash packaging/build-deb.sh $(DEB_DIR)

# The release tarball quillfold-VERSION.tar.gz of HEAD's files (or of the
# working tree's tracked files: make dist DIST_FROM=worktree), and the Arch
# PKGBUILD with its version and sha256, in $(DIST_DIR).
DIST_DIR ?= dist
dist:
	bash packaging/make-dist.sh $(DIST_DIR)

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quillfold/quillfold "$(HOME)"

# Installs what `make` built: as root it builds nothing, so that the
# checkout's files stay its owner's (run `make` as yourself first). What it
# installs is listed in $(BUILD)/install_manifest.txt, and the folders that
# it makes (those that were not there) in $(BUILD)/install_dirs.txt: `make
# uninstall` takes both away again, and no folder that was there before.
install:
	@if [ ! -x "$(BUILD)/quillfold/quillfold" ] || [ ! -x "$(BUILD)/tintswap/tintswap" ]; then \
	  if [ "$$(id -u)" = 0 ] && [ -n "$$SUDO_USER" ]; then \
	    echo "Nothing is built in $(BUILD) yet. Build as yourself first: make; then: sudo make install"; exit 1; \
	  fi; \
	  $(MAKE) build || exit 1; \
	fi
	@stage=$$(mktemp -d) && DESTDIR="$$stage" cmake --install $(BUILD) --prefix "$(PREFIX)" >/dev/null && \
	  (cd "$$stage" && find . -mindepth 1 -type d) | sed 's|^\.||' | while IFS= read -r dir; do \
	    [ -d "$(DESTDIR)$$dir" ] || printf '%s\n' "$(DESTDIR)$$dir"; \
	  done > "$(BUILD)/install_dirs.txt"; rm -rf "$$stage"
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	@chown --reference="$(BUILD)" "$(BUILD)/install_manifest.txt" "$(BUILD)/install_dirs.txt" 2>/dev/null || true

# The manifest names the files without DESTDIR.
uninstall:
	@test -f "$(BUILD)/install_manifest.txt" || { echo "No $(BUILD)/install_manifest.txt: nothing was installed from here"; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  [ -n "$$file" ] && rm -f -- "$(DESTDIR)$$file" && echo "removed $(DESTDIR)$$file"; \
	done < "$(BUILD)/install_manifest.txt"
	@if [ -f "$(BUILD)/install_dirs.txt" ]; then \
	  sort -r "$(BUILD)/install_dirs.txt" | while IFS= read -r dir; do rmdir -- "$$dir" 2>/dev/null || true; done; \
	fi
	@rm -f "$(BUILD)/install_manifest.txt" "$(BUILD)/install_dirs.txt"

# The PekWM releases in PEKWM_SOURCES, built or taken from the cache, listed
# for the tests in $(PEKWM_LIST).
pekwm-builds:
ifneq ($(strip $(PEKWM_SOURCES)),)
	$(call install_missing,$(PEKWM_PACKAGES))
	@mkdir -p $(BUILD)
	bash tests/pekwm/build-pekwm.sh "$(PEKWM_SOURCES)" "$(PEKWM_CACHE)" "$(PEKWM_LIST)"
else
	@mkdir -p $(BUILD) && rm -f $(PEKWM_LIST)
	@echo "Real-PekWM tests: Debian's pekwm only. For PekWM 0.2.1, 0.3.2 and 0.4.1 too, give the folder"
	@echo "of their release sources: make test PEKWM_SOURCES=DIR"
endif

test: test-deps build pekwm-builds
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps pekwm-builds
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DQF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	      -DQF_PEKWM_BUILDS=$(PEKWM_LIST)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --timeout 300 -j $(JOBS)

# The libFuzzer targets of tests/fuzz, built with clang in $(FUZZ_BUILD), each
# run for FUZZ_SECONDS (CI: make fuzz FUZZ_SECONDS=10). FUZZ_SKIP names the
# checks of faults known and not mended yet (tests/fuzz/crashes/README.md).
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_PACKAGES  = clang libclang-rt-dev cmake ninja-build pkg-config libgtest-dev libx11-dev libexpat1-dev libglib2.0-dev

fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DQF_FUZZ=ON -DQF_SANITIZE=ON -DQF_BENCH=OFF \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
