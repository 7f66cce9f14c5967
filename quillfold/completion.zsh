#compdef quillfold
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# zsh completion for quillfold: its options, and folders for DIRECTORY.

_arguments -s -S \
  '(-l --levels)'{-l+,--levels=}'[depth of static submenus]:levels:' \
  '(-f --files)'{-f+,--files=}'[files listed per folder (bound)]:files:' \
  '(-n --length)'{-n+,--length=}'[bytes of a name before it is cut]:length:' \
  '(-m --fman)'{-m+,--fman=}'[command that opens a folder]:file manager:_cmdstring' \
  '(-e --exec)'{-e+,--exec=}'[command that opens a file]:launcher:_cmdstring' \
  '(-h --hidden)'{-h,--hidden}'[show hidden files and folders]' \
  '(-t --temp)'{-t,--temp}'[show temporary files]' \
  '(-d --no-dynamic)'{-d,--no-dynamic}'[entries that open the folder instead of nested menus]' \
  '--folder-icon=[icon for folders]:icon:_files' \
  '--file-icon=[icon for files]:icon:_files' \
  '(-i --use-icons)'{-i,--use-icons}'[put the icons on folder and file entries]' \
  '(-c --as-command)'{-c,--as-command}'[print a static menu]' \
  '--pekwm=[write the menu for this PekWM version]:version:(0.1 0.2 0.3 0.4)' \
  '--sort=[order of folders and of files]:key:((none\:"as the folder lists them" name\:"the locale'\''s collation" natural\:"numbers by value, case ignored" time\:"newest first"))' \
  '--terminal=[add "Terminal here", which starts this command in the folder]:terminal:_cmdstring' \
  '(1 --recent)--places[list the home folder and the GTK bookmarks]' \
  '(1 --places)--recent[list the recently used files]' \
  '--title=[title of the folder'\''s menu]:title:' \
  '--type-icons[give each entry the icon of its type]' \
  '--icon-theme=[icon theme of --type-icons]:icon theme:_path_files -/ -W "(${XDG_DATA_HOME:-$HOME/.local/share}/icons $HOME/.icons /usr/local/share/icons /usr/share/icons)"' \
  '--icon-size=[size of the icons of --type-icons]:pixels:(16 22 24 32 48)' \
  '--apps[open each file with the default application for its type]' \
  '--open-with[make each file a submenu of the applications that open it]' \
  '--debug[write debug information on standard error]' \
  '(- *)'{-\?,--help}'[print the help]' \
  '(- *)--usage[print a short usage message]' \
  '(- *)'{-V,--version}'[print the version]' \
  '(--places --recent)1:directory:_directories'
