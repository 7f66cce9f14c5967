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
    warnings=$(groff -man -ww -z "$page" 2>&1)
    expect_eq "groff warnings for $program.1" "$warnings" ""
    lint=$(mandoc -T lint -W warning "$page" 2>&1)
    expect_eq "mandoc warnings for $program.1" "$lint" ""
    text=$(mandoc -T ascii -O width=200 "$page" | sed "s/.\x08//g")
    for option in $("$build/$program/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$text" || fail "$program.1 does not mention $option"
    done
done
finish
