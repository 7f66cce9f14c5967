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
BUILD_PACKAGES = g++ cmake ninja-build pkg-config libgtest-dev libx11-dev libfontconfig-dev libexpat1-dev
# GTK+ 2.0 and GTK 3 only for the tests: the programs that must follow a
# switch; xsettingsd, the settings manager that they follow; Xft and Qt 5
# for the programs that show the fonts, fonttools to name test fonts.
TEST_PACKAGES  = libgtk2.0-dev libgtk-3-dev libgtk-4-dev libadwaita-1-dev libxft-dev qtbase5-dev python3-fonttools fontconfig libglib2.0-dev dconf-cli dconf-service dconf-gsettings-backend gsettings-desktop-schemas dmz-cursor-theme qt5ct qt6ct x11-xserver-utils x11-utils procps time git libglib2.0-bin adwaita-icon-theme gnome-themes-extra papirus-icon-theme librsvg2-bin shared-mime-info strace xsettingsd xfce4-settings dbus xvfb xauth util-linux pekwm xdotool imagemagick python3 libbenchmark-dev sudo \
                 groff-base mandoc bash-completion locales zsh fish makepkg libarchive-tools $(DEB_PACKAGES)
# What `make deb` needs beside the build's packages.
DEB_PACKAGES   = debhelper dpkg-dev fakeroot lintian
DEB_DIR       ?= $(BUILD)/deb
# What the PekWM releases need to build.
PEKWM_PACKAGES = libx11-dev libxext-dev libxft-dev libxinerama-dev libxrandr-dev libxpm-dev \
                 libxmu-dev libpng-dev libjpeg-dev libcurl4-openssl-dev libpango1.0-dev git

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

# Installs what `make` built, building first what is missing or older
# than the sources; as root through sudo it builds nothing, so that the
# checkout's files stay its owner's, and says to run `make` first.
# Each PREFIX and DESTDIR has its record in $(BUILD)/install-manifests/:
# `make uninstall` with the same PREFIX and DESTDIR takes away what that
# install made, and no file or folder that was there before or changed
# since. A file there that is not ours stops the install
# (packaging/make-install.sh).
install:
	@st=0; bash packaging/make-install.sh ready "$(BUILD)" "$(CURDIR)" || st=$$?; \
	  case $$st in 0) ;; 1) $(MAKE) build || exit 1 ;; *) exit 1 ;; esac
	@bash packaging/make-install.sh install "$(BUILD)" "$(PREFIX)" "$(DESTDIR)"

uninstall:
	@bash packaging/make-install.sh uninstall "$(BUILD)" "$(PREFIX)" "$(DESTDIR)"

# The PekWM releases in PEKWM_SOURCES, built or taken from the cache, listed
# for the tests in $(PEKWM_LIST).
pekwm-builds:
ifneq ($(strip $(PEKWM_SOURCES)),)
	$(call install_missing,$(PEKWM_PACKAGES))
	@mkdir -p $(BUILD)
	bash tests/pekwm/build-pekwm.sh "$(PEKWM_SOURCES)" "$(PEKWM_CACHE)" "$(PEKWM_LIST)"
else
	@mkdir -p $(BUILD) && rm -f $(PEKWM_LIST)
	@echo "Real-PekWM tests: Debian's pekwm only. For PekWM 0.2.1, 0.3.2, 0.4.1, the 0.4 branch and master too,"
	@echo "give the folder of their sources: make test PEKWM_SOURCES=DIR"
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
FUZZ_PACKAGES  = clang libclang-rt-dev cmake ninja-build pkg-config libgtest-dev libx11-dev libfontconfig-dev libexpat1-dev libglib2.0-dev

fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DQF_FUZZ=ON -DQF_SANITIZE=ON -DQF_BENCH=OFF \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
