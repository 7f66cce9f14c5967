#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Builds each PekWM release found as pekwm-VERSION.tar.gz in SOURCES, once:
# a build is kept in CACHE under the version and the tarball's checksum, so
# a second run reuses it. Writes one line "VERSION PREFIX" per build to LIST.
# A tarball whose CMake names the git commit in the version (master, a
# `git archive`) is also built from a git checkout of it, optimised as
# distributions build, and listed as VERSION-git: that PekWM prints
# "0.5.0-<hash>".
# Usage: build-pekwm.sh SOURCES CACHE LIST
set -euo pipefail
sources=$1 cache=$2 list=$3
mkdir -p "$cache"
: >"$list.new"

# build VERSION TARBALL PREFIX BUILD-TYPE FROM-GIT
build() {
    local version=$1 tarball=$2 prefix=$3 type=$4 from_git=$5 work src
    echo "Building PekWM $version into $prefix"
    work=$(mktemp -d "$cache/.build-$version-XXXXXX")
    tar -xzf "$tarball" -C "$work"
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    # Installed where it is built for: its themes and scripts are found there.
    if ! { { [ "$from_git" = no ] || make_checkout "$src"; } &&
           cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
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
}

# The sources as one commit of a git repository of their own (the same
# commit on every machine).
make_checkout() {
    local when='2026-01-03T00:00:00Z'
    git -C "$1" init -q &&
    git -C "$1" add -A &&
    GIT_AUTHOR_DATE=$when GIT_COMMITTER_DATE=$when \
        git -C "$1" -c user.name=quillfold-tests -c user.email=tests@quillfold.invalid \
        -c commit.gpgsign=false commit -q -m "PekWM sources"
}

shopt -s nullglob
tarballs=("$sources"/pekwm-*.tar.gz)
[ ${#tarballs[@]} -gt 0 ] || { echo "build-pekwm: no pekwm-*.tar.gz in $sources" >&2; exit 1; }
for tarball in "${tarballs[@]}"; do
    version=$(basename "$tarball" .tar.gz)
    version=${version#pekwm-}
    sum=$(sha256sum "$tarball" | cut -c1-12)
    prefix="$cache/$version-$sum"
    [ -x "$prefix/bin/pekwm_wm" ] || build "$version" "$tarball" "$prefix" Debug no
    echo "$version $prefix" >>"$list.new"
    top_cmake=$(tar -xzOf "$tarball" --wildcards --no-wildcards-match-slash '*/CMakeLists.txt' 2>/dev/null || :)
    if [[ $top_cmake == *GIT_HASH* ]]; then
        if ! command -v git >/dev/null; then
            echo "build-pekwm: PekWM $version from git needs git, which is not installed; its tests skip" >&2
            continue
        fi
        prefix="$cache/$version-git-$sum"
        [ -x "$prefix/bin/pekwm_wm" ] || build "$version-git" "$tarball" "$prefix" Release yes
        echo "$version-git $prefix" >>"$list.new"
    fi
done
mv "$list.new" "$list"
