# bash completion for quillfold: its options, and directories for DIRECTORY.
_quillfold()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local options="-l --levels -f --files -n --length -m --fman -e --exec -h --hidden
        -t --temp -d --no-dynamic --folder-icon --file-icon -c --as-command -i --use-icons
        --debug --help --usage --version"
    COMPREPLY=()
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
