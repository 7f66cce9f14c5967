# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# bash completion for quillfold: its options, and directories for DIRECTORY.

# Whether the word being completed is the value of the long option $1,
# written as "$1 VALUE" or "$1=VALUE" (which bash cuts at the "=": right
# after it, the word being completed is the "=" itself).
_quillfold_value_of()
{
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    [[ $prev == "$1" ]] || [[ $prev == = && ${COMP_WORDS[COMP_CWORD-2]} == "$1" ]]
}

# The icon themes: folders with an index.theme in the icon folders.
_quillfold_icon_themes()
{
    local base dir
    for base in "${XDG_DATA_HOME:-$HOME/.local/share}/icons" "$HOME/.icons" \
        $(IFS=:; for d in ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do printf '%s/icons\n' "$d"; done); do
        for dir in "$base"/*/index.theme; do
            [[ -f $dir ]] && dir=${dir%/index.theme} && printf '%s\n' "${dir##*/}"
        done
    done | sort -u
}

_pekwm_version_wanted()
{
    _quillfold_value_of --pekwm
}

_quillfold()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    [[ $cur == = ]] && cur=  # "--sort=": the value is still empty
    local options="-l --levels -f --files -n --length -m --fman -e --exec -h --hidden
        -t --temp -d --no-dynamic --folder-icon --file-icon -c --as-command -i --use-icons
        --pekwm --sort --terminal --places --recent --title --type-icons --icon-theme --icon-size
        --apps --open-with
        --debug -\? --help --usage -V --version"
    COMPREPLY=()
    if _pekwm_version_wanted; then
        mapfile -t COMPREPLY < <(compgen -W "0.1 0.2 0.3 0.4" -- "$cur")
        return
    fi
    if _quillfold_value_of --sort; then
        mapfile -t COMPREPLY < <(compgen -W "none name natural time" -- "$cur")
        return
    fi
    if _quillfold_value_of --terminal; then
        mapfile -t COMPREPLY < <(compgen -c -- "$cur")
        return
    fi
    if _quillfold_value_of --icon-theme; then
        mapfile -t COMPREPLY < <(compgen -W "$(_quillfold_icon_themes)" -- "$cur")
        return
    fi
    if _quillfold_value_of --icon-size; then
        mapfile -t COMPREPLY < <(compgen -W "16 22 24 32 48" -- "$cur")
        return
    fi
    _quillfold_value_of --title && return
    case $prev in
        -l | --levels | -f | --files | -n | --length)
            return ;;  # a number
        -m | --fman | -e | --exec)
            mapfile -t COMPREPLY < <(compgen -c -- "$cur")
            return ;;
        --folder-icon | --file-icon)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}
complete -F _quillfold quillfold
