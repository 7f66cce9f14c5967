#compdef tintswap
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# zsh completion for tintswap: its options, and after -s the installed
# theme names (from tintswap --no-menu), each quoted as one word.

_tintswap_themes()
{
  local -a themes gtk3
  local line
  (( ${words[(I)-3|--gtk3]} )) && gtk3=(--gtk3)
  (( ${words[(I)--icons]} )) && gtk3=(--icons)
  (( ${words[(I)--cursors]} )) && gtk3=(--cursors)
  (( ${words[(I)--fonts]} )) && gtk3=(--fonts)
  # --no-menu prints a name with control characters as a $'...' word.
  for line in "${(@f)$(_call_program themes ${(q)words[1]} --no-menu $gtk3 2>/dev/null)}"; do
    [[ -n $line ]] || continue
    if [[ $line == \$\'*\' ]]; then
      themes+=("${(Q)line}")
    else
      themes+=("$line")
    fi
  done
  local expl
  _wanted themes expl theme compadd -a themes
}

_arguments -s -S \
  '(-c --command)'{-c,--command}'[print a static menu]' \
  '(-s --set)'{-s+,--set=}'[switch to this theme]:theme:_tintswap_themes' \
  '(-l --list)'{-l,--list}'[print the menu of the installed themes]' \
  '--no-menu[list the theme names, one a line]' \
  '(-3 --gtk3)'{-3,--gtk3}'[GTK 3 and 4 themes too]' \
  '--look[print the menu of the whole look]' \
  '(--cursors --fonts)--icons[icon themes instead of GTK themes]' \
  '(--icons --fonts)--cursors[cursor themes instead of GTK themes]' \
  '(--icons --cursors)--fonts[font families instead of GTK themes]' \
  '--font-size=[switch to this font size in points]:points:(8 9 10 11 12 13 14 15 16 18 20 24)' \
  '--antialias=[switch how fonts are smoothed]:kind:(gray rgb bgr vrgb vbgr none)' \
  '--hinting=[switch how fonts are hinted]:kind:(none slight medium full)' \
  '--dpi=[switch the dots an inch of fonts]:dpi:(96 120 144 192 screen)' \
  '--scheme=[switch to dark, light or the theme'\''s own colours]:scheme:(dark light default)' \
  '--pekwm=[write the menu for this PekWM version]:version:(0.1 0.2 0.3 0.4)' \
  '--debug[write debug information on standard error]' \
  '(- *)'{-\?,--help}'[print the help]' \
  '(- *)--usage[print a short usage message]' \
  '(- *)'{-V,--version}'[print the version]'
