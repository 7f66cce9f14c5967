#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Installs into a temporary DESTDIR, checks the layout and runs what was
# installed. Usage: test_install.sh BUILD_DIR
set -u
source "$(dirname "$0")/assert.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
root="$work/root/usr"
for f in bin/quillfold bin/tintswap share/man/man1/quillfold.1 share/man/man1/tintswap.1 \
         share/doc/quillfold/README.md share/doc/quillfold/pekwm-menu.sample share/doc/quillfold/docs/quillfold-menu.png \
         share/doc/quillfold/docs/quillfold-type-icons.png share/doc/quillfold/docs/tintswap-look.png \
         share/bash-completion/completions/quillfold share/bash-completion/completions/tintswap \
         share/zsh/site-functions/_quillfold share/zsh/site-functions/_tintswap \
         share/fish/vendor_completions.d/quillfold.fish share/fish/vendor_completions.d/tintswap.fish; do
    expect_file "$root/$f"
done
[ -x "$root/bin/quillfold" ] || fail "bin/quillfold is not executable"

# Under /usr/local the fish completions go where fish reads the system's own
# (it reads /usr/local/share/fish only when XDG_DATA_DIRS names it).
DESTDIR="$work/local" cmake --install "$build" --prefix /usr/local >/dev/null || fail "cmake --install /usr/local failed"
if grep -q '^QF_FISH_COMPLETION_DIR:STRING=$' "$build/CMakeCache.txt"; then
    expect_file "$work/local/etc/fish/completions/quillfold.fish"
    expect_file "$work/local/etc/fish/completions/tintswap.fish"
    [ ! -e "$work/local/usr/local/share/fish" ] || fail "fish completions under /usr/local/share/fish"
    if command -v fish >/dev/null; then
        env -u XDG_DATA_DIRS HOME="$work" fish -c 'contains /etc/fish/completions $fish_complete_path' ||
            fail "fish does not read /etc/fish/completions"
    fi
fi

# A prefix in the home: bash and fish completions in $XDG_DATA_HOME, where
# both read them whatever the prefix (~/.local's own share folder is it).
if grep -q '^QF_FISH_COMPLETION_DIR:STRING=$' "$build/CMakeCache.txt"; then
    for case in "$work/h/.local::$work/h/.local/share" "$work/h/opt::$work/h/.local/share" \
                "$work/h/opt:$work/h/data:$work/h/data" "$work/hh/opt::"; do
        IFS=: read -r prefix xdg data <<<"$case"
        rm -rf "$work/home-root"
        DESTDIR="$work/home-root" HOME="$work/h" XDG_DATA_HOME="$xdg" cmake --install "$build" --prefix "$prefix" \
            >/dev/null || fail "cmake --install --prefix $prefix failed"
        got=$(cd "$work/home-root" && find . -name 'tintswap*' \( -path '*/fish/*' -o -path '*/bash-completion/*' \) |
              sed 's,^\.,,' | sort | tr '\n' ' ')
        if [ -n "$data" ]; then
            want="$data/bash-completion/completions/tintswap $data/fish/vendor_completions.d/tintswap.fish "
        else  # not in the home: as for /usr/local
            want="/etc/fish/completions/tintswap.fish $prefix/share/bash-completion/completions/tintswap "
        fi
        expect_eq "completions for PREFIX=$prefix XDG_DATA_HOME=$xdg" "$got" "$want"
    done
fi

# The installed program names its own installed path in nested commands.
mkdir -p "$work/tree/sub"
menu=$("$root/bin/quillfold" "$work/tree" 2>"$work/err")
expect_eq "stderr" "$(cat "$work/err")" "Found executable path: $root/bin/quillfold"
grep -qF "Actions = \"Dynamic $root/bin/quillfold  -l1 -f15 -mrox -ethunar -n32 '$work/tree/sub' \"" <<<"$menu" ||
    fail "the nested command does not name the installed binary: $menu"
# The version of the newest changelog entry, in the program and the manual page.
src=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n '1s/^quillfold (\([^)]*\)).*/\1/p' "$src/debian/changelog")
expect_eq "tintswap version" "$("$root/bin/tintswap" --version | head -1)" "tintswap $version"
expect_eq "quillfold version" "$("$root/bin/quillfold" --version | head -1)" "quillfold $version"
grep -q "^\.TH QUILLFOLD 1 [0-9-]* \"quillfold $version\"" "$root/share/man/man1/quillfold.1" ||
    fail "the installed manual page has another version: $(head -1 "$root/share/man/man1/quillfold.1")"
finish
