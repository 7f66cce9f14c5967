#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Every option that a program's --help lists, long and short, is an item of
# its man page's OPTIONS, and what bash, zsh and fish complete "-" to.
# Usage: test_option_docs.sh SOURCE_DIR BUILD_DIR
set -u
source "$(dirname "$0")/assert.sh"
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/zsh"
cp "$src/quillfold/completion.zsh" "$work/zsh/_quillfold"
cp "$src/tintswap/completion.zsh" "$work/zsh/_tintswap"
export PATH="$build/tintswap:$build/quillfold:$PATH" HOME="$work"

# Each list: the options, one a line, as -x and --name.
help_options() {
    "$build/$1/$1" --help | grep -oE '^(  -., |      )--[a-z0-9-]+' | tr ',' '\n' | tr -d ' ' | sort -u
}
# The terms of the OPTIONS section: "-l, --levels=MAX_LEVELS", "--look".
man_options() {
    mandoc -T ascii -O width=200 "$src/docs/$1.1" | sed "s/.\x08//g" | sed -n '/^OPTIONS/,/^[A-Z]/p' |
        grep -oE '^ {7}-[^ ,=]+(=[^ ,]+)?(, -[^ ,=]+(=[^ ,]+)?)*' | sed 's/^ *//; s/, /\n/g' | sed 's/=.*//' |
        sort -u
}
bash_options() {
    (
        source "$src/$1/completion.bash"
        COMP_WORDS=("$1" -) COMP_CWORD=1 COMPREPLY=()
        "_$1"
        printf '%s\n' "${COMPREPLY[@]}"
    ) | sort -u
}
zsh_options() {
    timeout 30 zsh "$src/tests/shell/zsh_complete.zsh" "$work/zsh" "$1 -" | sed 's/ -- .*//; s/\\//g' | sort -u
}
fish_options() {
    fish --no-config -c "source '$src/$1/completion.fish'; complete -C '$1 -'" | cut -f1 | sort -u
}

for program in quillfold tintswap; do
    help=$(help_options "$program")
    [ "$(wc -l <<<"$help")" -gt 10 ] || fail "$program --help lists only: $help"
    for where in man bash zsh fish; do
        if [ "$where" != man ] && [ "$where" != bash ] && ! command -v "$where" >/dev/null; then
            echo "SKIP: $where is not installed (apt-get install $where): its completions of $program are not checked"
            continue
        fi
        missing=$(comm -23 <(printf '%s\n' "$help") <("${where}_options" "$program"))
        expect_eq "options of $program --help missing in its $where $( [ "$where" = man ] && echo page || echo completion)" \
            "$missing" ""
    done
done
finish
