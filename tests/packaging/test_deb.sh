#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Builds the Debian packages (lintian must find no error), unpacks them into
# a temporary root as dpkg installs them, checks the file list and runs the
# programs from there. Usage: test_deb.sh SOURCE_DIR
set -u
source "$(dirname "$0")/../shell/assert.sh"
source "$(dirname "$0")/package_files.sh"
src=$1
for tool in dpkg-buildpackage dh lintian fakeroot; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (apt-get install debhelper dpkg-dev fakeroot lintian)"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two builds at once: the usual one, and one with DEB_BUILD_OPTIONS=nocheck.
DEB_BUILD_OPTIONS=nocheck bash "$src/packaging/build-deb.sh" "$work/nocheck" >"$work/nocheck.log" 2>&1 &
nocheck=$!
bash "$src/packaging/build-deb.sh" "$work/out" >"$work/log" 2>&1 || { cat "$work/log"; fail "build-deb failed"; finish; }
wait "$nocheck" || { cat "$work/nocheck.log"; fail "build-deb with nocheck failed"; }

# The unit tests ran in the package build, and not with nocheck.
build_log=$(echo "$work/out"/quillfold_*.build)
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$build_log" ||
    fail "the package build ran no unit test: $(grep -E 'tests (passed|failed)' "$build_log")"
grep -q 'ctest .*-L unit' "$build_log" || fail "the package build ran other tests than the unit tests"
nocheck_log=$(echo "$work/nocheck"/quillfold_*.build)
expect_file "$nocheck_log"
grep -Eq 'ctest |tests passed' "$nocheck_log" && fail "the nocheck build ran the tests"
grep -q -- '-DQF_TESTS=OFF' "$nocheck_log" || fail "the nocheck build configured the tests"

# lintian: nothing but its not knowing Policy 4.6.2's Static-Built-Using
# (bookworm's lintian), on the debug packages, where no override goes.
grep -E '^[EW]: ' "$work/log" | grep -Ev '^W: [a-z]+-dbgsym: unknown-field Static-Built-Using$' |
    while IFS= read -r line; do echo "lintian: $line"; done >"$work/lintian"
[ -s "$work/lintian" ] && fail "lintian is not clean: $(cat "$work/lintian")"
for package in quillfold tintswap; do
    deb=$(echo "$work/out/${package}_"*.deb)
    expect_file "$deb"
    expect_eq "$package's name" "$(dpkg-deb -f "$deb" Package)" "$package"
    dpkg-deb -c "$deb" | grep -q ' ./usr/local' && fail "$package installs under /usr/local"
    dpkg-deb -x "$deb" "$work/root"
done
expect_package_files "$work/root" share/zsh/vendor-completions
expect_file "$work/root/usr/share/doc/quillfold/copyright"
expect_file "$work/root/usr/share/doc/tintswap/copyright"
expect_file "$work/root/usr/share/doc/quillfold/examples/pekwm-menu.sample"

# quillfold links no X library; tintswap links libX11 and Depends on it.
quillfold_deps=$(dpkg-deb -f "$(echo "$work/out"/quillfold_*.deb)" Depends)
tintswap_deps=$(dpkg-deb -f "$(echo "$work/out"/tintswap_*.deb)" Depends)
grep -q libx11 <<<"$quillfold_deps" && fail "quillfold depends on libX11: $quillfold_deps"
# quillfold opens expat for --recent alone, and depends on it.
grep -q libexpat1 <<<"$quillfold_deps" || fail "quillfold does not depend on libexpat1: $quillfold_deps"
readelf -d "$work/root/usr/bin/quillfold" | grep -q 'NEEDED.*libexpat' && fail "the packaged quillfold loads libexpat at start"
mkdir -p "$work/recent-home/.local/share"
printf '<?xml version="1.0"?>\n<xbel version="1.0"><bookmark href="file://%s/log" modified="2026-01-01T00:00:00Z"/></xbel>\n' "$work" \
    >"$work/recent-home/.local/share/recently-used.xbel"
recent=$(HOME="$work/recent-home" "$work/root/usr/bin/quillfold" --recent 2>/dev/null)
grep -q 'Entry = "log"' <<<"$recent" || fail "the packaged quillfold --recent lists no log: $recent"
# tintswap's listing loads the C library alone.
readelf -d "$work/root/usr/bin/tintswap" | grep -q 'NEEDED.*libm\.' && fail "the packaged tintswap loads libm"
grep -q libx11-6 <<<"$tintswap_deps" || fail "tintswap does not depend on libx11-6: $tintswap_deps"
grep -q libfontconfig1 <<<"$tintswap_deps" || fail "tintswap does not depend on libfontconfig1: $tintswap_deps"
readelf -d "$work/root/usr/bin/tintswap" | grep -q 'NEEDED.*libfontconfig' && fail "tintswap links fontconfig"
ldd "$work/root/usr/bin/quillfold" | grep -q libX11 && fail "quillfold links libX11"
# The static C++ runtime, declared.
for package in quillfold tintswap; do
    dpkg-deb -f "$(echo "$work/out/${package}"_*.deb)" Static-Built-Using | grep -Eq '^gcc-[0-9]+ \(= ' ||
        fail "$package declares no Static-Built-Using gcc"
done

# tintswap opens libX11 for a switch alone: a listing loads no X library.
readelf -d "$work/root/usr/bin/tintswap" | grep -q 'NEEDED.*libX11' && fail "tintswap links libX11"
mkdir -p "$work/home"
for theme in Blue Green; do
    mkdir -p "$work/home/.themes/$theme/gtk-2.0"
    touch "$work/home/.themes/$theme/gtk-2.0/gtkrc"
done
for args in "" --no-menu --look --icons --cursors; do
    # shellcheck disable=SC2086  # no arguments, or one
    HOME="$work/home" LD_DEBUG=libs "$work/root/usr/bin/tintswap" $args >"$work/listing" 2>"$work/libs" ||
        fail "tintswap $args failed: $(grep -v '^ *[0-9]*:' "$work/libs")"
    grep -q 'libX11' "$work/libs" && fail "tintswap $args loads libX11"
    grep -q 'libfontconfig' "$work/libs" && fail "tintswap $args loads fontconfig"
    [ -s "$work/listing" ] || fail "tintswap $args listed nothing"
done
grep -q 'Blue' <(HOME="$work/home" "$work/root/usr/bin/tintswap" --no-menu) || fail "tintswap lists no Blue"
# A switch, under an X server of its own, does load it.
if command -v Xvfb >/dev/null; then
    exec 3>"$work/display"
    Xvfb -displayfd 3 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    DISPLAY=":$(cat "$work/display")" HOME="$work/home" LD_DEBUG=libs "$work/root/usr/bin/tintswap" -s Blue \
        >/dev/null 2>"$work/libs" || fail "the switch failed: $(grep -v '^ *[0-9]*:' "$work/libs")"
    grep -q 'calling init: .*libX11\.so\.6' "$work/libs" || fail "the switch did not load libX11"
    grep -q "$work/home/.themes/Blue/gtk-2.0/gtkrc" "$work/home/.gtkrc-2.0" || fail "the switch wrote no .gtkrc-2.0"
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
else
    echo "NOTE: no Xvfb (apt-get install xvfb): the switch's libX11 is not checked"
fi

# With HOME unset, the home folder comes from the C library's user database.
home=$(getent passwd "$(id -u)" | cut -d: -f6)
places=$(env -u HOME "$work/root/usr/bin/quillfold" --places 2>&1)
grep -qF "'$home' " <<<"$places" || fail "quillfold without HOME has no place $home: $places"
if command -v strace >/dev/null; then
    env -u HOME strace -f -e trace=openat -o "$work/trace" "$work/root/usr/bin/tintswap" --no-menu >/dev/null 2>&1 ||
        fail "tintswap without HOME failed"
    grep -q '"/etc/nsswitch.conf"' "$work/trace" || fail "tintswap without HOME asks no user database: $(cat "$work/trace")"
fi

# The unpacked programs run.
mkdir -p "$work/tree/sub"
menu=$("$work/root/usr/bin/quillfold" "$work/tree" 2>/dev/null)
grep -q 'Entry = "sub"' <<<"$menu" || fail "the packaged quillfold lists no sub: $menu"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
expect_eq "packaged tintswap" "$("$work/root/usr/bin/tintswap" --version | head -1)" "tintswap $version"
expect_eq "package version" "$(dpkg-deb -f "$(echo "$work/out"/quillfold_*.deb)" Version)" "$version"
zcat "$work/root/usr/share/man/man1/quillfold.1.gz" | grep -q "\"quillfold $version\"" ||
    fail "the packaged manual page has another version"
finish
