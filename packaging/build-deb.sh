#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Builds the Debian packages quillfold and tintswap from this checkout, in a
# copy of it (dpkg-buildpackage writes beside the source tree and into it),
# checks them with lintian, and leaves them, with the build's log, in OUT_DIR.
# Usage: packaging/build-deb.sh OUT_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the checkout holds, without build trees: the tracked files when it
# is a git checkout, else everything but build*/.
mkdir "$work/quillfold"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$src" ls-files -z --cached --others --exclude-standard |
        (cd "$src" && xargs -0 cp --parents -t "$work/quillfold" 2>/dev/null || true)
else
    (cd "$src" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$work/quillfold"
fi

(cd "$work/quillfold" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    echo "build-deb: dpkg-buildpackage failed; the log's end is above" >&2
    exit 1
}
rm -f "$out"/quillfold_*.deb "$out"/tintswap_*.deb "$out"/quillfold_*.changes "$out"/quillfold_*.buildinfo \
    "$out"/quillfold_*.build
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
# The build's log beside them, named as debuild names it.
changes=$(basename "$(echo "$out"/quillfold_*.changes)" .changes)
mv "$work/build.log" "$out/$changes.build"

if command -v lintian >/dev/null; then
    lintian --fail-on error --info "$out"/quillfold_*.changes || {
        echo "build-deb: lintian found errors in the packages" >&2
        exit 1
    }
fi
echo "The packages are in $out:"
ls -1 "$out"/*.deb
