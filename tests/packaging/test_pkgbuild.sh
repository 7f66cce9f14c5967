#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# The Arch packages. `make dist` twice: the same bytes, and dist/PKGBUILD
# holds the tarball's sha256 and the changelog's version. Then dist/PKGBUILD
# alone in an empty folder, the tarball beside it as the downloaded source,
# built with makepkg (Debian's makepkg package, checksums checked) into the
# quillfold and tintswap packages, whose files, depends and programs are
# checked. Without a makepkg that runs here, the PKGBUILD's functions are
# run by hand, as makepkg runs them. Usage: test_pkgbuild.sh SOURCE_DIR
# shellcheck disable=SC2016  # field() expands its expressions in the PKGBUILD's shell
set -u
source "$(dirname "$0")/../shell/assert.sh"
source "$(dirname "$0")/package_files.sh"
src=$(cd "$1" && pwd)
pkgbuild="$src/packaging/arch/PKGBUILD"
if [ -e "$src/.git" ] && ! command -v git >/dev/null; then
    echo "SKIP: git is missing, and make dist takes the files from it"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # the unprivileged makepkg reads below it
version=$(sed -n '1s/^quillfold (\([0-9][0-9.]*\)).*/\1/p' "$src/debian/changelog")
[ -n "$version" ] || { fail "no version in the first line of debian/changelog"; finish; }

# The PKGBUILD of the checkout: a field of it, read as makepkg does.
field() {  # field PKGBUILD 'BASH EXPRESSION'
    (set -e; source "$1" >/dev/null; eval "echo \"$2\"")
}
bash -n "$pkgbuild" || fail "packaging/arch/PKGBUILD is not valid bash"
grep -n 'startdir' "$pkgbuild" && fail "the PKGBUILD reaches out of its folder through \$startdir"
expect_eq "pkgbase" "$(field "$pkgbuild" '$pkgbase')" "quillfold"
expect_eq "pkgname" "$(field "$pkgbuild" '${pkgname[*]}')" "quillfold tintswap"
expect_eq "arch" "$(field "$pkgbuild" '${arch[*]}')" "x86_64"
expect_eq "source" "$(field "$pkgbuild" '${source[*]}')" \
    "https://quillfold.example.org/releases/quillfold-$(field "$pkgbuild" '$pkgver').tar.gz"
expect_eq "makedepends" "$(field "$pkgbuild" '${makedepends[*]}')" "cmake ninja pkgconf expat libx11 fontconfig"
expect_eq "checkdepends" "$(field "$pkgbuild" '${checkdepends[*]}')" "gtest"
# A literal pkgver there must be the changelog's.
expect_eq "pkgver of packaging/arch/PKGBUILD" "$(field "$pkgbuild" '$pkgver')" "$version"
for f in build check package_quillfold package_tintswap; do
    (source "$pkgbuild"; declare -F "$f" >/dev/null) || fail "the PKGBUILD has no $f()"
done

# make dist, twice, a second apart.
make_dist() {  # make_dist OUT_DIR
    if command -v make >/dev/null; then
        env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" dist DIST_DIR="$1"
    else
        bash "$src/packaging/make-dist.sh" "$1"
    fi >>"$work/dist.log" 2>&1 || { cat "$work/dist.log"; fail "make dist failed"; finish; }
}
make_dist "$work/dist1"
sleep 1
make_dist "$work/dist2"
name=quillfold-$version
tarball=$work/dist1/$name.tar.gz
expect_file "$tarball"
expect_file "$work/dist1/PKGBUILD"
cmp "$tarball" "$work/dist2/$name.tar.gz" || fail "two runs of make dist made different tarballs"
cmp "$work/dist1/PKGBUILD" "$work/dist2/PKGBUILD" || fail "two runs of make dist made different PKGBUILDs"
listing=$(tar -tvzf "$tarball") || fail "the tarball does not unpack"
[ -z "$(awk '$6 !~ "^'"$name"'/"' <<<"$listing")" ] || fail "entries outside $name/ in the tarball"
[ -z "$(awk '$2 != "0/0"' <<<"$listing")" ] || fail "entries not owned by 0/0 in the tarball"
expect_eq "mtimes in the tarball" "$(awk '{print $4, $5}' <<<"$listing" | sort -u | wc -l)" "1"
for f in debian/changelog CMakeLists.txt packaging/arch/PKGBUILD quillfold/ls_main.cpp; do
    grep -q " $name/$f\$" <<<"$listing" || fail "the tarball lacks $f"
done
grep -E " $name/(build|build-[^/]*|dist|\.git)/" <<<"$listing" | head -3 | grep . &&
    fail "build output or git data in the tarball"
dist_pkgbuild=$work/dist1/PKGBUILD
bash -n "$dist_pkgbuild" || fail "dist/PKGBUILD is not valid bash"
expect_eq "pkgver of dist/PKGBUILD" "$(field "$dist_pkgbuild" '$pkgver')" "$version"
expect_eq "sha256sums of dist/PKGBUILD" "$(field "$dist_pkgbuild" '${sha256sums[*]}')" \
    "$(sha256sum "$tarball" | cut -d' ' -f1)"
expect_eq "the source's file name" "$(basename "$(field "$dist_pkgbuild" '${source[0]}')")" "$name.tar.gz"
[ "$failures" -eq 0 ] || finish

# The folder makepkg builds in: the PKGBUILD alone, with its source
# downloaded (makepkg takes a file of the source's name that is there).
build_dir=$work/arch
mkdir -p "$build_dir" "$work/home"
cp "$dist_pkgbuild" "$tarball" "$build_dir/"

# makepkg will not run as root: as nobody then. Debian's makepkg stops at
# once without a pacman on PATH, though --nodeps uses none: PACMAN=true.
why_not=""
if ! command -v makepkg >/dev/null; then
    why_not="makepkg is missing (apt-get install makepkg libarchive-tools)"
elif ! command -v bsdtar >/dev/null; then
    why_not="bsdtar is missing (apt-get install libarchive-tools)"
else
    as=()
    if [ "$(id -u)" = 0 ]; then
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chown -R 65534:65534 "$build_dir" "$work/home"
    fi
    run_makepkg() {
        (cd "$build_dir" && "${as[@]}" env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 PACMAN=true \
            makepkg "$@")
    }
    user=$(if [ ${#as[@]} -eq 0 ]; then id -un; else echo nobody; fi)
    if ! run_makepkg --version >/dev/null 2>&1; then
        why_not="makepkg does not run here as $user"
    elif ! "${as[@]}" test -w "$build_dir"; then
        why_not="$user cannot write to $build_dir (TMPDIR?)"
    fi
fi

files_of() {  # files_of PACKAGE: its paths, files only, no makepkg metadata
    sed -e 's,^\./,,' "$work/files-$1.raw" | grep -v -e '/$' -e '^\.' -e '^$' | sort
}
if [ -z "$why_not" ]; then
    echo "Building with makepkg"
    flags=(--nodeps --nocolor --noprogressbar)
    [ "$(uname -m)" = x86_64 ] || flags+=(--ignorearch)
    run_makepkg "${flags[@]}" >"$work/makepkg.log" 2>&1 ||
        { tail -n 80 "$work/makepkg.log"; fail "makepkg failed"; finish; }
    grep -q '^==> Starting check()' "$work/makepkg.log" || fail "makepkg ran no check()"
    grep -q '100% tests passed' "$work/makepkg.log" || fail "check() passed no unit tests"
    grep -n 'quillfold_e2e\|tintswap_e2e' "$work/makepkg.log" | head -3 | grep . &&
        fail "check() built the end-to-end tests"
    for p in quillfold tintswap; do
        packages=("$build_dir/$p-$version-1-"*.pkg.tar.*)
        expect_eq "$p's packages" "${#packages[@]}" "1"
        package=${packages[0]}
        [ "$(uname -m)" != x86_64 ] || expect_eq "$p's package" "$(basename "$package")" \
            "$p-$version-1-x86_64.pkg.tar.${package##*.pkg.tar.}"
        expect_file "$package"
        bsdtar -tf "$package" >"$work/files-$p.raw" || fail "bsdtar cannot read $package"
        info=$(bsdtar -xOf "$package" .PKGINFO)
        expect_eq "$p's .PKGINFO pkgname" "$(sed -n 's/^pkgname = //p' <<<"$info")" "$p"
        expect_eq "$p's .PKGINFO pkgver" "$(sed -n 's/^pkgver = //p' <<<"$info")" "$version-1"
        sed -n 's/^depend = //p' <<<"$info" | sort >"$work/depends-$p"
        mkdir -p "$work/root"
        bsdtar -xf "$package" -C "$work/root" --exclude '.*' || fail "bsdtar cannot unpack $package"
    done
    srcdir=$build_dir/src
else
    echo "makepkg not used: $why_not. Running the PKGBUILD's functions by hand."
    srcdir=$work/byhand/src
    mkdir -p "$srcdir"
    # What makepkg does first: the checksum, then the source unpacked.
    expect_eq "the source's sha256" "$(sha256sum "$build_dir/$name.tar.gz" | cut -d' ' -f1)" \
        "$(field "$build_dir/PKGBUILD" '${sha256sums[0]}')"
    tar -xzf "$build_dir/$name.tar.gz" -C "$srcdir" || { fail "the tarball does not unpack"; finish; }
    # Each function in a shell of its own with -e, from srcdir; a package
    # function with pkgname its package's.
    run_function() {  # run_function FUNCTION [PACKAGE]
        (
            set -e
            startdir=$build_dir srcdir=$srcdir
            # shellcheck disable=SC1090
            source "$build_dir/PKGBUILD"
            if [ -n "${2:-}" ]; then
                unset pkgname
                pkgname=$2 pkgdir=$work/byhand/pkg-$2
                mkdir -p "$pkgdir"
            fi
            cd "$srcdir"
            "$1"
            [ -z "${2:-}" ] || printf '%s\n' "${depends[@]}" | sort >"$work/depends-$2"
        ) >>"$work/byhand.log" 2>&1 || { tail -n 80 "$work/byhand.log"; fail "$1() failed"; finish; }
    }
    run_function build
    run_function check
    grep -n 'quillfold_e2e\|tintswap_e2e' "$work/byhand.log" | head -3 | grep . &&
        fail "check() built the end-to-end tests"
    for p in quillfold tintswap; do
        run_function "package_$p" "$p"
        (cd "$work/byhand/pkg-$p" && find . ! -type d) >"$work/files-$p.raw"
        mkdir -p "$work/root"
        cp -a "$work/byhand/pkg-$p/." "$work/root/"
    done
fi

# Each package holds its own files and no other's; together, all that
# cmake --install puts in (the PKGBUILD's full install, beside its build).
own_tintswap='(^|/)_?tintswap(\.fish|\.1(\.gz)?)?$'
files_of quillfold >"$work/files-quillfold"
files_of tintswap >"$work/files-tintswap"
grep -E "$own_tintswap" "$work/files-quillfold" && fail "tintswap's files in the quillfold package"
grep -vE "$own_tintswap" "$work/files-tintswap" && fail "files not tintswap's own in the tintswap package"
for f in usr/bin/quillfold usr/share/man/man1/quillfold.1 usr/share/doc/quillfold/README.md \
         usr/share/doc/quillfold/pekwm-menu.sample usr/share/doc/quillfold/docs/quillfold-menu.png; do
    grep -qE "^$f(\.gz)?\$" "$work/files-quillfold" || fail "the quillfold package lacks $f"
done
grep -qx usr/bin/tintswap "$work/files-tintswap" || fail "the tintswap package lacks usr/bin/tintswap"
comm -12 "$work/files-quillfold" "$work/files-tintswap" | grep . && fail "files in both packages"
installed=$(cd "$srcdir/install-quillfold" 2>/dev/null && find . ! -type d | sed 's,^\./,,' | sort)
[ -n "$installed" ] || fail "no full install in $srcdir/install-quillfold"
expect_eq "the files of both packages (man pages unzipped)" \
    "$(sort "$work/files-quillfold" "$work/files-tintswap" | sed 's,^\(usr/share/man/.*\)\.gz$,\1,')" \
    "$installed"
expect_package_files "$work/root" share/zsh/site-functions

# depends: each shared library the programs load, and no more.
expect_eq "quillfold's depends" "$(tr '\n' ' ' <"$work/depends-quillfold")" "expat glibc "
expect_eq "tintswap's depends" "$(tr '\n' ' ' <"$work/depends-tintswap")" "fontconfig glibc libx11 "
if command -v readelf >/dev/null; then
    for p in quillfold tintswap; do
        needed=$(readelf -d "$work/root/usr/bin/$p" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' |
            while read -r lib; do
                case $lib in
                    libc.so.*|libm.so.*|ld-linux*|libpthread.so.*|libdl.so.*|librt.so.*) echo glibc ;;
                    libexpat.so.*) echo expat ;;
                    libX11.so.*) echo libx11 ;;
                    libfontconfig.so.*) echo fontconfig ;;
                    *) echo "$lib" ;;  # libstdc++ or gcc_s among them: the runtime is linked in
                esac
            done
            # tintswap opens libX11 itself, for a switch only, and
            # fontconfig for the font families; quillfold expat, for --recent.
            if [ "$p" = tintswap ] && strings "$work/root/usr/bin/$p" | grep -qx 'libX11.so.6'; then
                echo libx11
            fi
            if [ "$p" = tintswap ] && strings "$work/root/usr/bin/$p" | grep -qx 'libfontconfig.so.1'; then
                echo fontconfig
            fi
            if [ "$p" = quillfold ] && strings "$work/root/usr/bin/$p" | grep -qx 'libexpat.so.1'; then
                echo expat
            fi)
        needed=$(printf '%s\n' $needed | sort -u | tr '\n' ' ')
        expect_eq "the Arch packages of $p's shared libraries" "$needed" "$(tr '\n' ' ' <"$work/depends-$p")"
    done
fi

# The packaged programs run and know the version.
expect_eq "packaged quillfold" "$("$work/root/usr/bin/quillfold" --version | head -n 1)" "quillfold $version"
expect_eq "packaged tintswap" "$("$work/root/usr/bin/tintswap" --version | head -n 1)" "tintswap $version"
mkdir -p "$work/tree/sub"
grep -q 'Entry = "sub"' <<<"$("$work/root/usr/bin/quillfold" "$work/tree" 2>/dev/null)" ||
    fail "the packaged quillfold lists no sub"
finish
