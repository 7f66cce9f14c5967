# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# fish completion for tintswap: its options, and after -s the installed
# theme names (from tintswap --no-menu).

# The theme names, one a line; --gtk3 on the command line counts.
function __tintswap_themes
    set -l program (commandline -opc)[1]
    set -l gtk3
    if contains -- --gtk3 (commandline -opc); or contains -- -3 (commandline -opc)
        set gtk3 --gtk3
    end
    for kind in --icons --cursors --fonts
        if contains -- $kind (commandline -opc)
            set gtk3 $kind
        end
    end
    # --no-menu prints a name with control characters as a $'...' word,
    # which fish cannot read back: those are left out.
    command $program --no-menu $gtk3 2>/dev/null | string match -v -- "\$'*"
end

complete -c tintswap -f
complete -c tintswap -s c -l command -d 'Print a static menu'
complete -c tintswap -s s -l set -x -a '(__tintswap_themes)' -d 'Switch to this theme'
complete -c tintswap -s l -l list -d 'Print the menu of the installed themes'
complete -c tintswap -l no-menu -d 'List the theme names, one a line'
complete -c tintswap -s 3 -l gtk3 -d 'GTK 3 and 4 themes too'
complete -c tintswap -l look -d 'Print the menu of the whole look'
complete -c tintswap -l icons -d 'Icon themes instead of GTK themes'
complete -c tintswap -l cursors -d 'Cursor themes instead of GTK themes'
complete -c tintswap -l scheme -x -a 'dark light default' -d "Switch to dark, light or the theme's own colours"
complete -c tintswap -l fonts -d 'Font families instead of GTK themes'
complete -c tintswap -l font-size -x -a '8 9 10 11 12 13 14 15 16 18 20 24' -d 'Switch to this font size in points'
complete -c tintswap -l antialias -x -a 'gray rgb bgr vrgb vbgr none' -d 'Switch how fonts are smoothed'
complete -c tintswap -l hinting -x -a 'none slight medium full' -d 'Switch how fonts are hinted'
complete -c tintswap -l dpi -x -a '96 120 144 192 screen' -d 'Switch the dots an inch of fonts'
complete -c tintswap -l pekwm -x -a '0.1 0.2 0.3 0.4' -d 'Write the menu for this PekWM version'
complete -c tintswap -l debug -d 'Write debug information on standard error'
complete -c tintswap -s '?' -l help -d 'Print the help'
complete -c tintswap -l usage -d 'Print a short usage message'
complete -c tintswap -s V -l version -d 'Print the version'
