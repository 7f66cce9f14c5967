#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# `make install` then `make uninstall` into a DESTDIR leave nothing but the
# folders that were there; an install as root (through sudo) with nothing
# built builds nothing in the checkout; the example menu of the installed
# documentation runs the installed programs by their names.
# Usage: test_make_install.sh SOURCE_DIR BUILD_DIR
set -u
source "$(dirname "$0")/assert.sh"
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/root/usr/share/fish/vendor_completions.d"  # a folder of another package's, and empty
make -s -C "$src" install DESTDIR="$work/root" PREFIX=/usr BUILD="$build" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "make install failed"; }
expect_file "$work/root/usr/bin/quillfold"
expect_file "$work/root/usr/share/doc/quillfold/pekwm-menu.sample"

# Each Dynamic command of the sample menu, run as PekWM runs it (/bin/sh,
# the programs found on PATH), starts the installed program.
mkdir -p "$work/home/you"
while IFS= read -r command; do
    out=$(cd "$work" && HOME="$work/home/you" PATH="$work/root/usr/bin:/usr/bin:/bin" \
          /bin/sh -c "${command//\/home\/you/$work/home/you}" 2>&1)
    grep -q "^Dynamic {" <<<"$out" || fail "the sample's '$command' printed no menu: $out"
    case $command in
        quillfold*) grep -q "Found executable path: $work/root/usr/bin/quillfold" <<<"$out" ||
                    fail "the sample's '$command' ran another quillfold: $out" ;;
    esac
done < <(sed -n 's/.*Actions = "Dynamic \([^"]*\)".*/\1/p' "$work/root/usr/share/doc/quillfold/pekwm-menu.sample")

make -s -C "$src" uninstall DESTDIR="$work/root" PREFIX=/usr BUILD="$build" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "make uninstall failed"; }
left=$(cd "$work/root" && find . -mindepth 1 | sort | tr '\n' ' ')
expect_eq "left after uninstall" "$left" "./usr ./usr/share ./usr/share/fish ./usr/share/fish/vendor_completions.d "

# As root through sudo, with nothing built: a message, and nothing made.
if [ "$(id -u)" = 0 ]; then
    SUDO_USER=someone make -s -C "$src" install BUILD="$work/never-built" PREFIX="$work/prefix" >"$work/log" 2>&1 &&
        fail "sudo make install built as root"
    grep -q "Build as yourself first" "$work/log" || fail "no word of what to run first: $(cat "$work/log")"
    [ ! -e "$work/never-built" ] || fail "sudo make install made $work/never-built"
fi
finish
