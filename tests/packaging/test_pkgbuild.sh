#!/usr/bin/env bash
# Reads the Arch PKGBUILD with bash and runs its build() and package()
# functions, as makepkg does, against this checkout into a temporary
# pkgdir; checks the file list. Usage: test_pkgbuild.sh SOURCE_DIR
set -u
source "$(dirname "$0")/../shell/assert.sh"
source "$(dirname "$0")/package_files.sh"
src=$1
pkgbuild="$src/packaging/arch/PKGBUILD"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash -n "$pkgbuild" || fail "the PKGBUILD is not valid bash"
# What makepkg sets before it calls the functions, each in its own shell
# with -e, from srcdir.
mkdir -p "$work/src" "$work/pkg"
run_function() {
    (
        set -e
        startdir=$(dirname "$pkgbuild") srcdir="$work/src" pkgdir="$work/pkg"
        # shellcheck disable=SC1090
        source "$pkgbuild"
        cd "$srcdir"
        "$1"
    ) >>"$work/log" 2>&1
}
fields=$(set -e; source "$pkgbuild"; echo "$pkgname $pkgver ${#depends[@]} ${#makedepends[@]}")
read -r name version depends makedepends <<<"$fields"
expect_eq "pkgname" "$name" "quillfold"
expect_eq "pkgver" "$version" "$(sed -n 's/^project(quillfold VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
[ "$depends" -gt 0 ] && [ "$makedepends" -gt 0 ] || fail "depends or makedepends is empty"

run_function build || { cat "$work/log"; fail "build() failed"; finish; }
run_function package || { cat "$work/log"; fail "package() failed"; finish; }
expect_package_files "$work/pkg" share/zsh/site-functions
"$work/pkg/usr/bin/quillfold" --version >/dev/null || fail "the packaged quillfold does not run"
finish
