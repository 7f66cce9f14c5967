# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# fish completion for quillfold: its options, and folders for DIRECTORY.
complete -c quillfold -f -a '(__fish_complete_directories (commandline -ct))' -d Folder
complete -c quillfold -s l -l levels -x -d 'Depth of static submenus'
complete -c quillfold -s f -l files -x -d 'Files listed per folder (bound)'
complete -c quillfold -s n -l length -x -d 'Bytes of a name before it is cut'
complete -c quillfold -s m -l fman -x -a '(__fish_complete_command)' -d 'Command that opens a folder'
complete -c quillfold -s e -l exec -x -a '(__fish_complete_command)' -d 'Command that opens a file'
complete -c quillfold -s h -l hidden -d 'Show hidden files and folders'
complete -c quillfold -s t -l temp -d 'Show temporary files'
complete -c quillfold -s d -l no-dynamic -d 'Entries that open the folder instead of nested menus'
complete -c quillfold -l folder-icon -r -F -d 'Icon for folders'
complete -c quillfold -l file-icon -r -F -d 'Icon for files'
complete -c quillfold -s i -l use-icons -d 'Put the icons on folder and file entries'
complete -c quillfold -s c -l as-command -d 'Print a static menu'
complete -c quillfold -l pekwm -x -a '0.1 0.2 0.3 0.4' -d 'Write the menu for this PekWM version'
complete -c quillfold -l sort -x -a 'none\t"As the folder lists them" name\t"The locale\'s collation" natural\t"Numbers by value, case ignored" time\t"Newest first"' -d 'Order of folders and of files'
complete -c quillfold -l terminal -x -a '(__fish_complete_command)' -d 'Add "Terminal here", which starts this command in the folder'
complete -c quillfold -l places -d 'List the home folder and the GTK bookmarks'
complete -c quillfold -l recent -d 'List the recently used files'
complete -c quillfold -l title -x -d "Title of the folder's menu"
complete -c quillfold -l type-icons -d 'Give each entry the icon of its type'
complete -c quillfold -l icon-theme -x -a '(for d in {$XDG_DATA_HOME,$HOME/.local/share}/icons $HOME/.icons /usr/local/share/icons /usr/share/icons; for t in $d/*/index.theme; basename (dirname $t); end; end 2>/dev/null | sort -u)' -d 'Icon theme of --type-icons'
complete -c quillfold -l icon-size -x -a '16 22 24 32 48' -d 'Size of the icons of --type-icons'
complete -c quillfold -l debug -d 'Write debug information on standard error'
complete -c quillfold -s '?' -l help -d 'Print the help'
complete -c quillfold -l usage -d 'Print a short usage message'
complete -c quillfold -s V -l version -d 'Print the version'
