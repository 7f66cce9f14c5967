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

# What the build needs, and what the tests need beside it.
BUILD_PACKAGES = g++ cmake ninja-build pkg-config libgtest-dev libgtk2.0-dev libx11-dev
TEST_PACKAGES  = xvfb xauth util-linux pekwm xdotool imagemagick python3 libbenchmark-dev \
                 groff-base mandoc bash-completion

CMAKE_FLAGS = -G Ninja -DQF_WERROR=$(WERROR)

.PHONY: all deps test-deps configure build run install test test-sanitize clean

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

test-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quillfold/quillfold "$(HOME)"

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

test: test-deps build
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DQF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --timeout 300 -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
