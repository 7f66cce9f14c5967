#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# make install and make uninstall, recorded per PREFIX and DESTDIR.
#
#   make-install.sh ready BUILD_DIR SOURCE_DIR
#     0: BUILD_DIR's programs are built and current; 1: they need a build,
#     which may be run now; 2: they need one, but as root it must not be
#     (the checkout would get root's files): says what to run.
#   make-install.sh install BUILD_DIR PREFIX [DESTDIR]
#   make-install.sh uninstall BUILD_DIR PREFIX [DESTDIR]
#
# An install records what it put in BUILD_DIR/install-manifests/, one file
# for each PREFIX and DESTDIR: the folders it made, the files it wrote with
# their sha256. It writes no file that is there and is not its own (another
# package's, another install's, or changed since) and says whose it is.
# Uninstall takes away the files that are still as it wrote them, then the
# folders it made that are empty; a second install adds to the record.
set -euo pipefail
export LC_ALL=C

die() { echo "make install: $*" >&2; exit 1; }

# What ninja would do to bring the installed programs up to date: nothing
# printed when they are current.
out_of_date() {  # out_of_date BUILD_DIR SOURCE_DIR
    local build=$1 src=$2
    if [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
        ninja -C "$build" -n quillfold tintswap 2>&1 | grep -v -e '^ninja: Entering directory' -e '^ninja: no work to do' |
            head -n 3 || true
    else
        find "$src/CMakeLists.txt" "$src/include" "$src/quillfold" "$src/tintswap" "$src/docs" -type f \
            -newer "$build/quillfold/quillfold" 2>/dev/null | head -n 3 | sed 's/$/ is newer than the build/'
    fi
}

ready() {  # ready BUILD_DIR SOURCE_DIR
    local build=$1 src=$2 why
    if [ ! -x "$build/quillfold/quillfold" ] || [ ! -x "$build/tintswap/tintswap" ]; then
        why="Nothing is built in $build yet."
    else
        why=$(out_of_date "$build" "$src")
        [ -n "$why" ] || return 0
        why="The build in $build is older than the sources; a build would run:"$'\n'"$why"
    fi
    # Root builds only in a checkout of root's own, and not through sudo.
    if [ "$(id -u)" = 0 ] && { [ -n "${SUDO_USER:-}" ] || [ "$(stat -c %u "$src")" != 0 ]; }; then
        printf '%s\n' "$why" >&2
        echo "Build as yourself first: make; then: sudo make install" >&2
        return 2
    fi
    return 1
}

# A path as a file name: % / and @ escaped.
escape() { local s=${1//%/%25}; s=${s//\//%2F}; printf '%s' "${s//@/%40}"; }

# The pair given, checked and in one spelling: no trailing slashes, an
# absolute DESTDIR.
normalize() {  # sets prefix, destdir, manifest
    [[ $prefix = /* ]] || die "PREFIX=$prefix: not an absolute path"
    [[ $prefix$destdir != *$'\n'* ]] || die "PREFIX or DESTDIR holds a newline"
    # "." and ".." taken away as cmake does, so that a folder named by
    # another spelling is known for what it is.
    prefix=$(realpath -m -s -- "$prefix")
    if [ -n "$destdir" ]; then
        destdir=$(realpath -m -s -- "$destdir")
        [ "$destdir" != / ] || destdir=""
    fi
    manifests=$build/install-manifests
    manifest=$manifests/$(escape "$prefix")${destdir:+@$(escape "$destdir")}.txt
}

# The entries of a manifest: "dir PATH" and "file SHA256 PATH".
files_of() { [ ! -f "$1" ] || sed -n 's/^file //p' "$1"; }    # SHA256 PATH
dirs_of() { [ ! -f "$1" ] || sed -n 's/^dir //p' "$1"; }      # PATH
has_file() { [ -e "$1" ] && awk -v p="$2" '$1 == "file" && substr($0, 71) == p { f = 1 } END { exit !f }' "$1"; }
other_manifests() {
    local m
    [ -d "$manifests" ] || return 0
    for m in "$manifests"/*.txt; do
        [ -f "$m" ] && [ "$m" != "$manifest" ] && printf '%s\n' "$m"
    done
    return 0
}
sum_of() { sha256sum <"$1" | cut -d' ' -f1; }
# The first of the manifests given (on stdin) that lists the line.
listing() {  # listing LINE
    local m
    while IFS= read -r m; do
        if grep -qxF -- "$1" "$m"; then echo "$m"; return 0; fi
    done
    return 1
}
pair_of() { sed -n "1s/^# installed from quillfold's build: //p" "$1"; }

# Whose the file at PATH is, when it is not ours: for the refusal.
owner_of() {  # owner_of PATH SUM_NOW
    local pkg other
    if [ -z "$destdir" ] && command -v dpkg-query >/dev/null &&
        pkg=$(dpkg-query -S "$1" 2>/dev/null | sed -n '1s/: .*//p') && [ -n "$pkg" ]; then
        echo "it belongs to the Debian package $pkg"
    elif has_file "$manifest" "$1"; then
        echo "it changed since this install put it there"
    elif other=$(other_manifests | listing "file $2 $1"); then
        echo "the install $(pair_of "$other") put it there, with other contents"
    else
        echo "it was not installed from this build folder"
    fi
}

# What this build installs into PREFIX, put in a new folder $stage.
make_stage() {
    local had_manifest=0
    [ -x "$build/quillfold/quillfold" ] || die "nothing is built in $build"
    [ ! -e "$build/install_manifest.txt" ] || had_manifest=1
    stage=$(mktemp -d)  # global: the trap reads it
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --strip >"$stage.log" 2>&1 ||
        { cat "$stage.log" >&2; rm -f "$stage.log"; die "cmake --install into a stage failed"; }
    rm -f "$stage.log"
    # cmake's own list of the stage: not left in the checkout (as root's).
    [ "$had_manifest" = 1 ] || rm -f "$build/install_manifest.txt"
}

install_files() {
    local rel path sum now conflicts="" made=() keep_dirs="" new_files="" d other tmp
    make_stage

    # Folders: those missing are made, and ours; those that one of our
    # installs made stay ours; a link to a folder is followed, and not ours.
    d=$destdir
    while [ -n "$d" ] && [ ! -e "$d" ]; do made+=("$d"); d=${d%/*}; done
    while IFS= read -r rel; do
        path=$destdir$rel
        if [ ! -e "$path" ] && [ ! -L "$path" ]; then
            made+=("$path")
        elif [ ! -d "$path" ]; then
            conflicts+="  $path: there already, and not a folder"$'\n'
        elif [ ! -L "$path" ] && { [ ! -f "$manifest" ] || echo "$manifest"; other_manifests; } | listing "dir $path" >/dev/null; then
            keep_dirs+="dir $path"$'\n'
        fi
    done < <(cd "$stage" && find . -mindepth 1 -type d | sed 's/^\.//' | sort)

    # Files: new ones, ours as we wrote them, or the same bytes as another
    # of our installs wrote (shared, as the fish folder outside the prefix).
    while IFS= read -r rel; do
        path=$destdir$rel
        sum=$(sum_of "$stage$rel")
        new_files+="file $sum $path"$'\n'
        if [ -L "$path" ] || { [ -e "$path" ] && [ ! -f "$path" ]; }; then
            conflicts+="  $path: there already, and not a plain file"$'\n'
        elif [ -e "$path" ]; then
            now=$(sum_of "$path")
            if other=$(other_manifests | listing "file $now $path"); then
                [ "$now" = "$sum" ] && continue
                conflicts+="  $path: there already, and the install $(pair_of "$other") has it as it is"$'\n'
                continue
            fi
            [ -f "$manifest" ] && grep -qxF -- "file $now $path" "$manifest" && continue
            conflicts+="  $path: there already, and $(owner_of "$path" "$now")"$'\n'
        fi
    done < <(cd "$stage" && find . -type f | sed 's/^\.//' | sort)
    if [ -n "$conflicts" ]; then
        printf 'make install: these are not ours to replace, so nothing was installed:\n%s' "$conflicts" >&2
        echo "Remove them first, or install elsewhere (PREFIX=..., DESTDIR=...)." >&2
        exit 1
    fi

    # The record first, so that an install cut short is still taken away:
    # this install's files and folders, and what earlier ones left.
    mkdir -p "$manifests"
    {
        echo "# installed from quillfold's build: PREFIX=$prefix DESTDIR=$destdir"
        { dirs_of "$manifest" | sed 's/^/dir /'; printf '%s' "$keep_dirs"
          [ ${#made[@]} -eq 0 ] || printf 'dir %s\n' "${made[@]}"; } | sort -u
        printf '%s' "$new_files"
        files_of "$manifest" | while IFS=' ' read -r sum path; do
            has_file <(printf '%s' "$new_files") "$path" || echo "file $sum $path"
        done
    } >"$manifest.new"
    mv "$manifest.new" "$manifest"
    chown --reference="$build" "$manifests" "$manifest" 2>/dev/null || true

    if [ ${#made[@]} -gt 0 ]; then
        printf '%s\n' "${made[@]}" | sort | while IFS= read -r d; do
            [ -d "$d" ] || mkdir -p -m 755 -- "$d" || die "could not make the folder $d"
        done
    fi
    # Each file written to a new file of this run's own (never a name that
    # is there already, as a link), then renamed over the old one.
    while IFS= read -r rel; do
        path=$destdir$rel
        tmp=$(mktemp -- "$path.qf-new.XXXXXX") || die "could not write in ${path%/*}"
        if ! { cp --preserve=mode,timestamps -- "$stage$rel" "$tmp" && mv -f -T -- "$tmp" "$path"; }; then
            rm -f -- "$tmp"
            die "could not install $path (what was installed before it is recorded in $manifest)"
        fi
        echo "installed $path"
    done < <(cd "$stage" && find . -type f | sed 's/^\.//' | sort)
    echo "Recorded in $manifest (make uninstall${destdir:+ DESTDIR=$destdir} PREFIX=$prefix takes it away)"
}

# Whether PATH is one this build installs, or a folder above DESTDIR's:
# a record names no other (it may have been edited).
installs_there() {  # installs_there PATH
    local rel
    if [ -n "$destdir" ]; then
        # DESTDIR itself and the folders above it that an install made
        if [ "$1" = "$destdir" ] || [[ $destdir = "$1"/* ]]; then return 0; fi
        [[ $1 = "$destdir"/* ]] || return 1
        rel=${1#"$destdir"}
    else
        rel=$1
    fi
    [ -e "$stage$rel" ]
}

uninstall_files() {
    local sum path left="" other pkg failed=0 kept=""
    if [ ! -f "$manifest" ]; then
        echo "make uninstall: no install into PREFIX=$prefix DESTDIR=$destdir is recorded in $manifests" >&2
        other_manifests | while IFS= read -r m; do echo "  recorded: $(pair_of "$m")" >&2; done
        exit 1
    fi
    make_stage
    while IFS=' ' read -r sum path; do
        if ! installs_there "$path"; then
            echo "kept $path: this build installs no such file there"
        elif [ ! -f "$path" ] || [ -L "$path" ]; then
            echo "gone already: $path"
        elif [ "$(sum_of "$path")" != "$sum" ]; then
            echo "kept $path: it changed since it was installed"
        elif other=$(other_manifests | listing "file $sum $path"); then
            echo "kept $path: the install $(pair_of "$other") has it too"
        elif [ -z "$destdir" ] && command -v dpkg-query >/dev/null &&
            pkg=$(dpkg-query -S "$path" 2>/dev/null | sed -n '1s/: .*//p') && [ -n "$pkg" ]; then
            echo "kept $path: it belongs to the Debian package $pkg now"
        elif rm -f -- "$path" && [ ! -e "$path" ]; then
            echo "removed $path"
        else
            failed=1
            kept+="file $sum $path"$'\n'
        fi
    done < <(files_of "$manifest")
    # Deepest first; a folder that holds another's files stays.
    while IFS= read -r path; do
        if [ -d "$path" ] && ! [ -L "$path" ] && installs_there "$path"; then
            if rmdir -- "$path" 2>/dev/null; then
                echo "removed $path/"
            else
                left+="  $path"$'\n'
                kept+="dir $path"$'\n'
            fi
        fi
    done < <(dirs_of "$manifest" | sort -r)
    [ -z "$left" ] || printf 'kept these folders, which hold files not ours:\n%s' "$left"
    if [ "$failed" = 1 ]; then
        # What could not be removed stays recorded, for a later uninstall.
        { sed -n 1p "$manifest"; printf '%s' "$kept"; } >"$manifest.new" && mv -f -- "$manifest.new" "$manifest"
        die "some files could not be removed (see above); they stay recorded in $manifest"
    fi
    rm -f -- "$manifest"
}

command=${1:?usage: make-install.sh ready|install|uninstall BUILD_DIR ...}
build=${2:?usage: make-install.sh ready|install|uninstall BUILD_DIR ...}
case $command in
    ready) ready "$build" "${3:?usage: make-install.sh ready BUILD_DIR SOURCE_DIR}" ;;
    install|uninstall)
        prefix=${3:?usage: make-install.sh $command BUILD_DIR PREFIX [DESTDIR]} destdir=${4:-}
        build=$(cd "$build" 2>/dev/null && pwd) || die "no build folder $2"
        normalize
        if [ "$command" = install ]; then install_files; else uninstall_files; fi ;;
    *) die "unknown command $command" ;;
esac
