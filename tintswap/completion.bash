# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# bash completion for tintswap: its options, and after -s the installed
# theme names (from tintswap --no-menu), each quoted as one word; a name
# with control characters comes as the $'...' word that --no-menu prints.
_tintswap()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    # "--set=VALUE" is cut at the "=": right after it the word is "=".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    if [[ $prev == --pekwm ]]; then
        mapfile -t COMPREPLY < <(compgen -W "0.1 0.2 0.3 0.4" -- "$cur")
        return
    fi
    if [[ $prev == --scheme ]]; then
        mapfile -t COMPREPLY < <(compgen -W "dark light default" -- "$cur")
        return
    fi
    case $prev in
    --antialias) mapfile -t COMPREPLY < <(compgen -W "gray rgb bgr vrgb vbgr none" -- "$cur"); return ;;
    --hinting) mapfile -t COMPREPLY < <(compgen -W "none slight medium full" -- "$cur"); return ;;
    --dpi) mapfile -t COMPREPLY < <(compgen -W "96 120 144 192 screen" -- "$cur"); return ;;
    --font-size) mapfile -t COMPREPLY < <(compgen -W "8 9 10 11 12 13 14 15 16 18 20 24" -- "$cur"); return ;;
    esac
    local gtk3= word
    for word in "${COMP_WORDS[@]}"; do
        [[ $word == -3 || $word == --gtk3 || $word == --icons || $word == --cursors || $word == --fonts ]] && gtk3=$word
    done
    if [[ $prev == -s || $prev == --set ]]; then
        # What was typed so far, without the shell's quoting of it.
        local typed=${cur#[\"\']}
        typed=${typed//\\/}
        local name
        while IFS= read -r name; do
            if [[ $name == \$\'*\' ]]; then  # a name with control characters, already a $'...' word
                [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
            elif [[ $name == "$typed"* ]]; then
                COMPREPLY+=("$(printf '%q' "$name")")
            fi
        done < <(command "${COMP_WORDS[0]}" --no-menu $gtk3 2>/dev/null)
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-c --command -s --set -l --list --no-menu -3 --gtk3 --look --icons --cursors --scheme --fonts --font-size --antialias --hinting --dpi --pekwm --debug -\? --help --usage -V --version" -- "$cur")
    fi
}
complete -F _tintswap tintswap
