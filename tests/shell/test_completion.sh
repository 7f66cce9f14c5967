#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Drives the bash completion functions as bash does on TAB, against the real
# programs. Usage: test_completion.sh SOURCE_DIR BUILD_DIR
set -u
source "$(dirname "$0")/assert.sh"
src=$1 build=$2
work=$(mktemp -d)
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

source "$src/quillfold/completion.bash"
source "$src/tintswap/completion.bash"

# complete WORD... : the candidates for the last word, one per line.
complete_words() {
    local function=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

mkdir -p "$work/tree/Music" "$work/tree/My Photos" "$work/tree/Mail"
touch "$work/tree/Makefile"
cd "$work/tree"
expect_eq "quillfold directories, not files" "$(complete_words _quillfold quillfold M)" $'Mail\nMusic\nMy Photos'
expect_eq "quillfold directory with a blank" "$(complete_words _quillfold quillfold My)" "My Photos"
expect_eq "quillfold long options" "$(complete_words _quillfold quillfold --f)" $'--file-icon\n--files\n--fman\n--folder-icon'
expect_eq "quillfold option value" "$(complete_words _quillfold quillfold -l '')" ""
expect_eq "quillfold PekWM versions" "$(complete_words _quillfold quillfold --pekwm = '')" $'0.1\n0.2\n0.3\n0.4'
expect_eq "quillfold PekWM version" "$(complete_words _quillfold quillfold --pekwm 0.3)" "0.3"
expect_eq "quillfold sort keys" "$(complete_words _quillfold quillfold --sort = '')" $'name\nnatural\nnone\ntime'
expect_eq "quillfold sort key begun" "$(complete_words _quillfold quillfold --sort na)" $'name\nnatural'
# Right after "--sort=" bash's word is the "=" itself.
expect_eq "quillfold sort keys right after =" "$(complete_words _quillfold quillfold --sort =)" $'name\nnatural\nnone\ntime'
expect_eq "quillfold PekWM versions right after =" "$(complete_words _quillfold quillfold --pekwm =)" $'0.1\n0.2\n0.3\n0.4'
expect_eq "quillfold terminal is a command" "$(complete_words _quillfold quillfold --terminal = bas | grep -x -m1 bash)" "bash"
expect_eq "quillfold --p options" "$(complete_words _quillfold quillfold --p)" $'--pekwm\n--places'
expect_eq "quillfold --r options" "$(complete_words _quillfold quillfold --r)" "--recent"
expect_eq "quillfold icon themes" "$(complete_words _quillfold quillfold --icon-theme = hic)" "hicolor"
expect_eq "quillfold --icon options" "$(complete_words _quillfold quillfold --icon)" $'--icon-size\n--icon-theme'

# tintswap's theme names come from the real program, under its own X server.
mkdir -p "$work/home/.themes" "$work/prefix"
for theme in "Blue Dark" "Blue" "it's red" "Green" $'two\nlines'; do
    mkdir -p "$work/home/.themes/$theme/gtk-2.0"
    touch "$work/home/.themes/$theme/gtk-2.0/gtkrc"
done
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" HOME="$work/home" GTK_DATA_PREFIX="$work/prefix"
tintswap="$build/tintswap/tintswap"
expect_eq "tintswap themes" "$(complete_words _tintswap "$tintswap" -s Bl)" $'Blue\nBlue\\ Dark'
expect_eq "tintswap theme after an escaped blank" "$(complete_words _tintswap "$tintswap" --set 'Blue\ D')" 'Blue\ Dark'
expect_eq "tintswap theme with a quote" "$(complete_words _tintswap "$tintswap" -s it)" "it\\'s\\ red"
expect_eq "tintswap theme with a newline" "$(complete_words _tintswap "$tintswap" -s '')" \
    $'$\'two\\nlines\'\nBlue\nBlue\\ Dark\nGreen\nit\\\'s\\ red'
expect_eq "tintswap theme with a newline, begun" "$(complete_words _tintswap "$tintswap" -s "\$'t")" "\$'two\\nlines'"
expect_eq "tintswap options" "$(complete_words _tintswap "$tintswap" --s)" $'--scheme\n--set'
expect_eq "tintswap schemes" "$(complete_words _tintswap "$tintswap" --scheme = d)" $'dark\ndefault'
mkdir -p "$work/home/.icons/My Icons"
printf '[Icon Theme]\nDirectories=16x16/apps\n' > "$work/home/.icons/My Icons/index.theme"
expect_eq "tintswap icon themes" "$(complete_words _tintswap "$tintswap" --icons -s My)" 'My\ Icons'
expect_eq "tintswap PekWM versions" "$(complete_words _tintswap "$tintswap" --pekwm = 0.)" $'0.1\n0.2\n0.3\n0.4'
expect_eq "tintswap PekWM versions right after =" "$(complete_words _tintswap "$tintswap" --pekwm =)" $'0.1\n0.2\n0.3\n0.4'
expect_eq "tintswap themes right after --set=" "$(complete_words _tintswap "$tintswap" --set = | head -2)" $'$\'two\\nlines\'\nBlue'
expect_eq "tintswap themes after --set=" "$(complete_words _tintswap "$tintswap" --set = Bl)" $'Blue\nBlue\\ Dark'

# zsh: a real interactive zsh asked for the completions of each line.
if command -v zsh >/dev/null; then
    mkdir -p "$work/zsh"
    cp "$src/quillfold/completion.zsh" "$work/zsh/_quillfold"
    cp "$src/tintswap/completion.zsh" "$work/zsh/_tintswap"
    zsh_complete() { timeout 30 zsh "$src/tests/shell/zsh_complete.zsh" "$work/zsh" "$1" | sort -u; }
    export PATH="$build/tintswap:$build/quillfold:$PATH"
    expect_eq "zsh tintswap themes" "$(zsh_complete 'tintswap -s ')" \
        "$(printf '%s\n' 'Blue' 'Blue\ Dark' 'Green' "it\\'s\\ red" "two\$'\\n'lines" | sort -u)"
    expect_eq "zsh tintswap theme begun" "$(zsh_complete 'tintswap --set=Bl')" $'Blue\nBlue\\ Dark'
    expect_eq "zsh tintswap theme in quotes" "$(zsh_complete "tintswap -s 'it")" "it'\\''s red"
    expect_eq "zsh tintswap options" "$(zsh_complete 'tintswap --g')" "--gtk3 -- GTK 3 and 4 themes too"
    expect_eq "zsh quillfold sort keys" "$(zsh_complete 'quillfold --sort=n')" \
        $'name -- the locale\'s collation\nnatural -- numbers by value, case ignored\nnone -- as the folder lists them'
    expect_eq "zsh quillfold PekWM versions" "$(zsh_complete 'quillfold --pekwm ')" $'0.1\n0.2\n0.3\n0.4'
    expect_eq "zsh quillfold directories, not files" "$(cd "$work/tree" && zsh_complete 'quillfold M')" \
        $'Mail\nMusic\nMy\\ Photos'
else
    echo "SKIP: zsh is not installed (apt-get install zsh): its completions are not tested"
fi

# fish: its own completion query, complete -C, on each line.
if command -v fish >/dev/null; then
    fish_complete() {
        fish --no-config -c "source '$src/quillfold/completion.fish'; source '$src/tintswap/completion.fish'; complete -C \$argv[1]" "$1" |
            cut -f1 | sort -u
    }
    expect_eq "fish tintswap themes" "$(fish_complete "$tintswap -s ")" "$(printf '%s\n' 'Blue' 'Blue Dark' 'Green' "it's red" | sort -u)"
    expect_eq "fish tintswap theme begun" "$(fish_complete "$tintswap --set=Bl")" $'--set=Blue\n--set=Blue Dark'
    expect_eq "fish quillfold sort keys" "$(fish_complete 'quillfold --sort=')" \
        $'--sort=name\n--sort=natural\n--sort=none\n--sort=time'
    expect_eq "fish quillfold directories, not files" "$(cd "$work/tree" && fish_complete 'quillfold M')" \
        $'Mail/\nMusic/\nMy Photos/'
    expect_eq "fish quillfold options" "$(fish_complete 'quillfold --pl')" "--places"
else
    echo "SKIP: fish is not installed (apt-get install fish): its completions are not tested"
fi
finish
