#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# The release tarball OUT_DIR/quillfold-VERSION.tar.gz (top folder
# quillfold-VERSION/) and OUT_DIR/PKGBUILD, the Arch PKGBUILD with that
# version and the tarball's sha256 filled in. Usage: make-dist.sh OUT_DIR
#
# What goes in: in a git checkout, the commit DIST_FROM (HEAD unless set;
# a tag, a commit) through git archive, or with DIST_FROM=worktree the
# tracked files as they are in the working tree (uncommitted edits in,
# untracked files out); outside a checkout (an unpacked tarball), every
# file but the build folders.
# The same files give the same bytes: names sorted, owner root, modes
# normalized, every mtime the newest changelog entry's date (or
# SOURCE_DATE_EPOCH), gzip without a name or time.
set -euo pipefail
out=${1:?usage: make-dist.sh OUT_DIR}
src=$(cd "$(dirname "$0")/.." && pwd)
export LC_ALL=C

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stage=$tmp/tree
mkdir -p "$stage"

in_checkout=false
if top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null) && [ "$top" = "$src" ]; then
    in_checkout=true
elif [ -e "$src/.git" ]; then
    echo "$src: git cannot read this checkout (git missing, or safe.directory?)" >&2; exit 1
fi
from=${DIST_FROM:-HEAD}
if $in_checkout && [ "$from" = worktree ]; then
    # Tracked files deleted in the working tree stay out.
    (cd "$src" && git ls-files -z | while IFS= read -r -d '' f; do
        if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
    done | xargs -0 -r cp -P --parents -t "$stage")
    from="the tracked files of the working tree"
elif $in_checkout; then
    commit=$(git -C "$src" rev-parse --verify --short "$from^{commit}") ||
        { echo "DIST_FROM=$from: no such commit" >&2; exit 1; }
    git -C "$src" archive --format=tar "$commit" | tar -x -C "$stage"
    from="commit $commit"
    [ -z "$(git -C "$src" status --porcelain --untracked-files=no)" ] ||
        echo "Note: uncommitted changes stay out of the tarball (DIST_FROM=worktree takes them)" >&2
else
    (cd "$src" && find . -mindepth 1 \( -path ./build -o -path './build-*' -o -path './obj-*' \
        -o -path ./dist -o -path ./.git \) -prune -o \( -type f -o -type l \) -print0 |
        xargs -0 -r cp -P --parents -t "$stage")
    from="the files of $src (not a git checkout)"
fi
[ -f "$stage/debian/changelog" ] && [ -f "$stage/packaging/arch/PKGBUILD" ] ||
    { echo "the tarball would lack debian/changelog or packaging/arch/PKGBUILD" >&2; exit 1; }

# The version's one home: the first line of debian/changelog (the one that
# goes into the tarball).
version=$(sed -n '1s/^quillfold (\([0-9][0-9.]*\)).*/\1/p' "$stage/debian/changelog")
[ -n "$version" ] || { echo "debian/changelog: no version in its first line" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    stamp=$(sed -n '0,/^ -- /s/^ -- .*>  \(.*\)$/\1/p' "$stage/debian/changelog")
    SOURCE_DATE_EPOCH=$(date -d "$stamp" +%s) ||
        { echo "debian/changelog: no date in its newest entry" >&2; exit 1; }
fi
name=quillfold-$version
mv "$stage" "$tmp/$name"

mkdir -p "$out"
tarball=$out/$name.tar.gz
tar -C "$tmp" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode='u+rwX,go+rX,go-w' \
    -cf - "$name" | gzip -9 -n >"$tmp/tarball"
mv "$tmp/tarball" "$tarball"
sum=$(sha256sum "$tarball" | cut -d' ' -f1)

# The working tree's PKGBUILD, filled in.
pkgbuild=$src/packaging/arch/PKGBUILD
grep -q '^pkgver=' "$pkgbuild" && grep -q '^sha256sums=(.*)$' "$pkgbuild" ||
    { echo "$pkgbuild: no pkgver= or one-line sha256sums= to fill in" >&2; exit 1; }
sed -e "s/^pkgver=.*/pkgver=$version/" \
    -e "s/^sha256sums=.*/sha256sums=('$sum')/" \
    -e '/^# SKIP in the checkout only/d' -e '/^# dist\/PKGBUILD, the file to release\.$/d' \
    "$pkgbuild" >"$tmp/PKGBUILD"
mv "$tmp/PKGBUILD" "$out/PKGBUILD"
echo "$tarball ($from)"
echo "$out/PKGBUILD (sha256 $sum)"
echo "On Arch Linux: cd $out && makepkg -si"
