#!/usr/bin/env zsh
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Asks a real interactive zsh, in a pseudo-terminal, for the completions of
# a command line, as a TAB there would, and prints the matches one a line
# ("match -- description" when the match has one).
# Usage: zsh_complete.zsh FUNCTION_DIR 'command line'
zmodload zsh/zpty
fdir=$1 line=$2

zpty z zsh -f -i
zpty -w z "PROMPT=''; RPROMPT=''; unsetopt zle_bracketed_paste 2>/dev/null"
zpty -w z "fpath=(${(q)fdir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "zstyle ':completion:*' insert-tab false; zstyle ':completion:*' list-grouped false"
# What completion adds is printed between two marker lines; nothing is run.
# The markers are written split, so that the echo of what is typed here
# holds none.
zpty -w z '_qf_mark () { print -r -- "<<q""f>>" }'
zpty -w z 'compprefuncs=(_qf_mark); comppostfuncs=(_qf_mark exit)'
zpty -w z 'compadd () {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits descriptions
  if (( $@[(I)-d] )); then
    local d=${@[$(( ${@[(i)-d]} + 1 ))]}
    if [[ $d == \(* ]]; then eval "descriptions=$d"; else descriptions=("${(@P)d}"); fi
  fi
  builtin compadd -A hits -D descriptions "$@"
  local i
  for (( i = 1; i <= $#hits; i++ )); do
    if (( i <= $#descriptions )) && [[ -n $descriptions[i] ]]; then
      print -r -- "<<""m>>$hits[i] -- ${descriptions[i]##$hits[i] #(-- |)}"
    else
      print -r -- "<<""m>>$hits[i]"
    fi
  done
  builtin compadd "$@"
}'
# Last: from here on, Enter runs nothing.
zpty -w z "bindkey '^M' undefined-key; bindkey '^J' undefined-key; bindkey '^I' complete-word"
zpty -w z "$line"$'\t'

marks=0
while (( marks < 2 )) && zpty -r z out; do
  [[ -n ${QF_ZSH_RAW:-} ]] && print -r -- "$out" >>$QF_ZSH_RAW  # what the terminal showed, for debugging
  [[ $out == *'<<qf>>'* ]] && (( marks++ ))
  [[ $out == *'<<m>>'* ]] && print -r -- "${${out#*<<m>>}//[$'\r\n']/}"
done
zpty -d z
