#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# The manual pages render without a warning and name every long option
# that --help lists. Usage: test_manpages.sh SOURCE_DIR BUILD_DIR
set -u
source "$(dirname "$0")/assert.sh"
src=$1 build=$2
for program in quillfold tintswap; do
    page="$src/docs/$program.1"
    # The devices man takes in the C locale (ascii) and a UTF-8 one (utf8),
    # and groff's default (ps).
    for device in ascii utf8 ps; do
        warnings=$(groff -man -ww -z -T"$device" "$page" 2>&1)
        expect_eq "groff -T$device warnings for $program.1" "$warnings" ""
    done
    lint=$(mandoc -T lint -W warning "$page" 2>&1)
    expect_eq "mandoc warnings for $program.1" "$lint" ""
    text=$(mandoc -T ascii -O width=200 "$page" | sed "s/.\x08//g")
    for option in $("$build/$program/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$text" || fail "$program.1 does not mention $option"
    done
done
# tintswap's check mark: the glyph in UTF-8, its code point in ASCII.
for device in ascii:U+2713 utf8:✓; do
    text=$(groff -man -T"${device%%:*}" "$src/docs/tintswap.1" 2>/dev/null | sed "s/.\x08//g" | tr -s ' \n' ' ')
    grep -qF "ends in \" ${device#*:}\", a check mark" <<<"$text" ||
        fail "tintswap.1 in -T${device%%:*} shows no ${device#*:} for the current choice"
done
finish
