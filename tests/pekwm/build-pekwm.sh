#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Builds each PekWM release found as pekwm-VERSION.tar.gz in SOURCES, once:
# a build is kept in CACHE under the version and the tarball's checksum, so
# a second run reuses it. Writes one line "VERSION PREFIX" per build to LIST.
# Usage: build-pekwm.sh SOURCES CACHE LIST
set -euo pipefail
sources=$1 cache=$2 list=$3
mkdir -p "$cache"
: >"$list.new"
shopt -s nullglob
tarballs=("$sources"/pekwm-*.tar.gz)
[ ${#tarballs[@]} -gt 0 ] || { echo "build-pekwm: no pekwm-*.tar.gz in $sources" >&2; exit 1; }
for tarball in "${tarballs[@]}"; do
    version=$(basename "$tarball" .tar.gz)
    version=${version#pekwm-}
    sum=$(sha256sum "$tarball" | cut -c1-12)
    prefix="$cache/$version-$sum"
    if [ ! -x "$prefix/bin/pekwm_wm" ]; then
        echo "Building PekWM $version into $prefix"
        work=$(mktemp -d "$cache/.build-$version-XXXXXX")
        tar -xzf "$tarball" -C "$work"
        src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
        # Installed where it is built for: its themes and scripts are found there.
        if ! { cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
                   -DCMAKE_INSTALL_PREFIX="$prefix" &&
               cmake --build "$work/build" -j "$(nproc)" &&
               DESTDIR="$work/dest" cmake --install "$work/build"; } >"$work/log" 2>&1; then
            tail -n 40 "$work/log" >&2
            echo "build-pekwm: building PekWM $version failed; the log is $work/log" >&2
            exit 1
        fi
        rm -rf "$prefix"
        mv "$work/dest$prefix" "$prefix"  # whole, or not at all
        rm -rf "$work"
    fi
    echo "$version $prefix" >>"$list.new"
done
mv "$list.new" "$list"
