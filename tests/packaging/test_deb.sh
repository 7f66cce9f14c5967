#!/usr/bin/env bash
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

bash "$src/packaging/build-deb.sh" "$work/out" >"$work/log" 2>&1 || { cat "$work/log"; fail "build-deb failed"; finish; }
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
grep -q libx11-6 <<<"$tintswap_deps" || fail "tintswap does not depend on libx11-6: $tintswap_deps"
ldd "$work/root/usr/bin/quillfold" | grep -q libX11 && fail "quillfold links libX11"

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
