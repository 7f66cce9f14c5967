#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# `make install` then `make uninstall` into a DESTDIR leave nothing but the
# folders that were there, also after repeated installs and beside another
# DESTDIR's install; no file that is not the install's own is replaced or
# removed; a prefix in the home puts the completions where bash and fish
# read them; an install as root (through sudo) builds nothing in the
# checkout, and says when the build is older than the sources; the example
# menu of the installed documentation runs the installed programs by their
# names. Everything is written below the test's own folder (and the
# build's record of installs, one file for each of them).
# Usage: test_make_install.sh SOURCE_DIR BUILD_DIR
set -u
umask 022
source "$(dirname "$0")/assert.sh"
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# mk TARGET DESTDIR PREFIX [MAKE ARGUMENTS...]: make's output in $work/log.
mk() {
    local target=$1 destdir=$2 prefix=$3
    shift 3
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" "$target" DESTDIR="$destdir" PREFIX="$prefix" \
        BUILD="$build" "$@" >"$work/log" 2>&1
}
tree_of() { (cd "$1" && find . -mindepth 1 -printf '%p %M\n' | sort | tr '\n' ' '); }

# make install would build a stale build again, under the other tests that
# run its programs at the same time: the build must be current.
if ! bash "$src/packaging/make-install.sh" ready "$build" "$src" >/dev/null 2>&1; then
    fail "the build in $build is older than its sources or missing: build it first (make build)"
    finish
fi

mkdir -p "$work/root/usr/share/fish/vendor_completions.d"  # a folder of another package's, and empty
mk install "$work/root" /usr || { cat "$work/log"; fail "make install failed"; }
expect_file "$work/root/usr/bin/quillfold"
expect_file "$work/root/usr/share/doc/quillfold/pekwm-menu.sample"

# Each Dynamic command of the sample menu, run as PekWM runs it (/bin/sh,
# the programs found on PATH), starts the installed program.
mkdir -p "$work/home/you"
while IFS= read -r command; do
    out=$(cd "$work" && HOME="$work/home/you" PATH="$work/root/usr/bin:/usr/bin:/bin" \
          /bin/sh -c "${command//\/home\/you/$work/home/you}" 2>&1)
    grep -q "^Dynamic {" <<<"$out" || fail "the sample's '$command' printed no menu: $out"
    case $command in
        quillfold*) grep -q "Found executable path: $work/root/usr/bin/quillfold" <<<"$out" ||
                    fail "the sample's '$command' ran another quillfold: $out" ;;
    esac
done < <(sed -n 's/.*Actions = "Dynamic \([^"]*\)".*/\1/p' "$work/root/usr/share/doc/quillfold/pekwm-menu.sample")
rm -rf "${work:?}/home"

# A second install, and one into another DESTDIR: this uninstall takes
# away its own alone, and every folder that it made.
mk install "$work/root" /usr || { cat "$work/log"; fail "the second make install failed"; }
mk install "$work/other" /usr || { cat "$work/log"; fail "make install into another DESTDIR failed"; }
other_tree=$(tree_of "$work/other")
mk uninstall "$work/root/" /usr/ || { cat "$work/log"; fail "make uninstall failed"; }
left=$(cd "$work/root" && find . -mindepth 1 | sort | tr '\n' ' ')
expect_eq "left after uninstall" "$left" "./usr ./usr/share ./usr/share/fish ./usr/share/fish/vendor_completions.d "
expect_eq "the other DESTDIR after this one's uninstall" "$(tree_of "$work/other")" "$other_tree"
mk uninstall "$work/root" /usr && fail "a second uninstall found a record"
mk uninstall "$work/other" /usr || { cat "$work/log"; fail "make uninstall of the other DESTDIR failed"; }
[ ! -e "$work/other" ] || fail "left after the other uninstall: $(tree_of "$work/other")"

# A folder of the path that is a link to one (as /home or /usr/local/man
# may be) is installed through and left.
mkdir -p "$work/linked/real"
ln -s real "$work/linked/usr"
mk install "$work/linked" /usr || { cat "$work/log"; fail "make install through a link failed"; }
expect_file "$work/linked/real/bin/quillfold"
mk uninstall "$work/linked" /usr || { cat "$work/log"; fail "make uninstall through a link failed"; }
expect_eq "left after an install through a link" "$(tree_of "$work/linked")" \
    "./real drwxr-xr-x ./usr lrwxrwxrwx "

# Files that are not ours: another package's stops the install before it
# writes anything; one changed or replaced after the install is kept.
mkdir -p "$work/pkg/usr/bin"
echo "a package's" >"$work/pkg/usr/bin/tintswap"
chmod 644 "$work/pkg/usr/bin/tintswap"
chmod 755 "$work/pkg" "$work/pkg/usr" "$work/pkg/usr/bin"
mk install "$work/pkg" /usr && fail "make install replaced a file not its own"
grep -qF "$work/pkg/usr/bin/tintswap: there already, and it was not installed from this build" "$work/log" ||
    fail "no word of the file in the way: $(cat "$work/log")"
expect_eq "after the refused install" "$(tree_of "$work/pkg")" \
    "./usr drwxr-xr-x ./usr/bin drwxr-xr-x ./usr/bin/tintswap -rw-r--r-- "
mk uninstall "$work/pkg" /usr && fail "make uninstall found a record of the refused install"
expect_file "$work/pkg/usr/bin/tintswap"
rm "$work/pkg/usr/bin/tintswap"
mk install "$work/pkg" /usr || { cat "$work/log"; fail "make install into $work/pkg failed"; }
echo "my notes" >>"$work/pkg/usr/share/doc/quillfold/README.md"
rm "$work/pkg/usr/bin/quillfold" && echo "someone else's" >"$work/pkg/usr/bin/quillfold"
mk uninstall "$work/pkg" /usr || { cat "$work/log"; fail "make uninstall of $work/pkg failed"; }
expect_eq "left of $work/pkg" "$(cd "$work/pkg" && find . -type f | sort | tr '\n' ' ')" \
    "./usr/bin/quillfold ./usr/share/doc/quillfold/README.md "
grep -q "kept $work/pkg/usr/bin/quillfold: it changed" "$work/log" || fail "no word of the kept file: $(cat "$work/log")"

# A prefix in the home, no DESTDIR: the completions where the shells read
# them for that home, and no folder outside it.
home=$work/home/me
data=$home/.local/share
for prefix in "$home/.local" "$home/opt/quillfold"; do
    mkdir -p "$home"
    HOME=$home mk install "" "$prefix" XDG_DATA_HOME= || { cat "$work/log"; fail "make install PREFIX=$prefix failed"; }
    for f in bin/quillfold bin/tintswap share/man/man1/tintswap.1; do expect_file "$prefix/$f"; done
    for f in bash-completion/completions/quillfold bash-completion/completions/tintswap \
             fish/vendor_completions.d/quillfold.fish fish/vendor_completions.d/tintswap.fish; do
        expect_file "$data/$f"
    done
    if command -v fish >/dev/null; then
        got=$(env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u XDG_CONFIG_HOME HOME="$home" PATH="$prefix/bin:$PATH" \
              fish -c 'complete -C "tintswap --ic"' 2>&1)
        expect_eq "fish's completion of tintswap --ic for PREFIX=$prefix" "${got%%$'\t'*}" "--icons"
        rm -rf "$home/.config"  # fish's own
    fi
    if [ -f /usr/share/bash-completion/bash_completion ]; then
        env -u XDG_DATA_HOME -u BASH_COMPLETION_USER_DIR HOME="$home" bash -c \
            'source /usr/share/bash-completion/bash_completion; __load_completion tintswap && complete -p tintswap' \
            >/dev/null 2>&1 || fail "bash-completion does not load tintswap's completion for PREFIX=$prefix"
    fi
    HOME=$home mk uninstall "" "$prefix" XDG_DATA_HOME= ||
        { cat "$work/log"; fail "make uninstall PREFIX=$prefix failed"; }
    expect_eq "left of the home after PREFIX=$prefix" "$(tree_of "$work/home")" "./me drwxr-xr-x "
done

# With nothing built, or a build older than its sources (here a build
# folder of ninja's whose programs are older than their source): as a user
# a build is due; as root through sudo a message, and nothing built.
fake=$work/stale-build
mkdir -p "$fake/quillfold" "$fake/tintswap"
touch "$work/main.cpp"
touch -d '2 days ago' "$fake/quillfold/quillfold" "$fake/tintswap/tintswap"
chmod +x "$fake/quillfold/quillfold" "$fake/tintswap/tintswap"
printf '%s\n' 'rule cc' '  command = false' "build quillfold/quillfold: cc $work/main.cpp" \
    "build tintswap/tintswap: cc $work/main.cpp" 'build quillfold: phony quillfold/quillfold' \
    'build tintswap: phony tintswap/tintswap' >"$fake/build.ninja"
if command -v ninja >/dev/null; then
    bash "$src/packaging/make-install.sh" ready "$build" "$src" || fail "the build of the tests is not current"
    if [ "$(id -u)" != 0 ]; then
        bash "$src/packaging/make-install.sh" ready "$fake" "$src" 2>"$work/log"
        expect_eq "ready of a stale build, as a user" "$?" "1"
    fi
fi
if [ "$(id -u)" = 0 ]; then
    SUDO_USER=someone make -s -C "$src" install BUILD="$work/never-built" PREFIX="$work/prefix" >"$work/log" 2>&1 &&
        fail "sudo make install built as root"
    grep -q "Build as yourself first" "$work/log" || fail "no word of what to run first: $(cat "$work/log")"
    [ ! -e "$work/never-built" ] || fail "sudo make install made $work/never-built"
    if command -v ninja >/dev/null; then
        SUDO_USER=someone make -s -C "$src" install BUILD="$fake" PREFIX="$work/prefix" >"$work/log" 2>&1 &&
            fail "sudo make install installed a stale build"
        grep -q "older than the sources" "$work/log" || fail "no word of the stale build: $(cat "$work/log")"
        grep -q "Build as yourself first" "$work/log" || fail "no word of what to run: $(cat "$work/log")"
        [ ! -e "$work/prefix" ] || fail "sudo make install of a stale build installed"
    fi
fi

# Hostile places: a link at the name an older install wrote through, a
# DESTDIR spelt with "..", a PREFIX with glob characters, a record edited
# to name a file outside: nothing but the install's own is written or
# removed, and each uninstall takes its install away whole.
mkdir -p "$work/h/usr/bin"
echo keep >"$work/victim"
ln -s "$work/victim" "$work/h/usr/bin/quillfold.qf-new"
mk install "$work/h" /usr || { cat "$work/log"; fail "make install beside a link failed"; }
expect_eq "the file behind the link" "$(cat "$work/victim")" "keep"
[ -f "$work/h/usr/bin/quillfold" ] && [ ! -L "$work/h/usr/bin/quillfold" ] || fail "quillfold installed as a link"
mk uninstall "$work/h" /usr || { cat "$work/log"; fail "make uninstall beside a link failed"; }
[ -L "$work/h/usr/bin/quillfold.qf-new" ] || fail "the link that is not ours was removed"
rm -rf "${work:?}/h"

mkdir "$work/existing"
mk install "$work/nx/../existing" /usr || { cat "$work/log"; fail "make install into a DESTDIR with .. failed"; }
mk uninstall "$work/existing" /usr || { cat "$work/log"; fail "make uninstall by the other spelling failed"; }
[ -d "$work/existing" ] || fail "the folder that was there was removed"
expect_eq "left in the DESTDIR spelt with .." "$(tree_of "$work/existing")" ""
[ ! -e "$work/nx" ] || fail "$work/nx was made"

mk install "$work/g" '/opt/q[1]' || { cat "$work/log"; fail "make install into a PREFIX with [ failed"; }
mk uninstall "$work/g" '/opt/q[1]' || { cat "$work/log"; fail "make uninstall of a PREFIX with [ failed"; }
[ ! -e "$work/g" ] || fail "left after the uninstall of a PREFIX with [: $(tree_of "$work/g")"

mk install "$work/e" /usr || { cat "$work/log"; fail "make install failed"; }
mkdir -p "$work/outside/empty"
echo precious >"$work/outside/precious"
record=$(grep -lxF "# installed from quillfold's build: PREFIX=/usr DESTDIR=$work/e" "$build"/install-manifests/*.txt)
printf 'file %s %s\n' "$(sha256sum <"$work/outside/precious" | cut -d' ' -f1)" "$work/outside/precious" >>"$record"
printf 'dir %s\n' "$work/outside/empty" "$work/e/../outside" >>"$record"
mk uninstall "$work/e" /usr || { cat "$work/log"; fail "make uninstall of an edited record failed"; }
[ -f "$work/outside/precious" ] && [ -d "$work/outside/empty" ] || fail "an edited record removed what is not the install's"
[ ! -e "$work/e" ] || fail "left after the uninstall of an edited record: $(tree_of "$work/e")"

finish
