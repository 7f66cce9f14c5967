#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright (C) 2026 The quillfold developers
# Makes docs/quillfold-menu.png, docs/quillfold-type-icons.png,
# docs/tintswap-look.png and docs/tintswap-look-fonts.png: the built programs
# in a real PekWM on Xvfb, over a small sample home. Needs xvfb, pekwm, xdotool, imagemagick,
# papirus-icon-theme, dmz-cursor-theme and librsvg2-bin.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/quillfold/quillfold"
tintswap="$top/build/tintswap/tintswap"
work=$(mktemp -d)
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT

home="$work/home/you"
mkdir -p "$home/.pekwm" "$home/Documents/Music/Albums" "$home/Documents/Photos/2026" "$home/Documents/Letters"
mkdir -p "$home/.config/gtk-3.0"
printf '[Settings]\ngtk-icon-theme-name=Papirus\ngtk-cursor-theme-name=DMZ-White\ngtk-font-name=DejaVu Sans 10\n' > "$home/.config/gtk-3.0/settings.ini"
for f in "Music/intro.ogg" "Photos/beach.jpg" "Photos/snow day.png" "report.pdf" "notes.txt" \
         "budget 2027.ods" "it's a draft.odt" "todo~"; do
    : > "$home/Documents/$f"
done

p="$home/.pekwm"
cat > "$p/config" <<CFG
Files {
    Keys = "$p/keys"
    Mouse = "$p/mouse"
    Menu = "$p/menu"
    Start = "$p/start"
    AutoProps = "$p/autoproperties"
    Theme = "\$_PEKWM_THEME_PATH/default"
    Icons = "$p/icons/"
}
CFG
cat > "$p/keys" <<'KEYS'
Global { KeyPress = "Mod4 R" { Actions = "ShowMenu Root" } }
Menu {
    KeyPress = "Down" { Actions = "NextItem" }
    KeyPress = "Right" { Actions = "EnterSubmenu" }
    KeyPress = "Escape" { Actions = "Close" }
}
KEYS
: > "$p/mouse"; : > "$p/autoproperties"; printf '#!/bin/sh\n' > "$p/start"
cat > "$p/menu" <<MENU
RootMenu = "Pekwm" {
    Entry = "Terminal" { Actions = "Exec x-terminal-emulator &" }
    Submenu = "Home" {
        Entry { Actions = "Dynamic $bin -l 2 -m pcmanfm -e xdg-open $home/Documents" }
    }
    Submenu = "Look" {
        Entry { Actions = "Dynamic $tintswap --look" }
    }
    Submenu = "With icons" {
        Entry { Actions = "Dynamic $bin --type-icons --icon-theme=Papirus --terminal=xterm -m pcmanfm -e xdg-open $home/Documents" }
    }
    Entry = "Exit" { Actions = "Exit" }
}
MENU

exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1400x500x24 >/dev/null 2>&1 &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
HOME="$home" pekwm --config "$p/config" >/dev/null 2>&1 &
wm=$!
sleep 1.5
xdotool key super+r; sleep 0.4
xdotool key Down Right; sleep 0.6
xdotool key Right; sleep 0.6
xdotool key Down Down Right; sleep 0.6
import -window root "$work/full.png"
convert "$work/full.png" -trim +repage -bordercolor black -border 12 "$top/docs/quillfold-menu.png"
echo "wrote docs/quillfold-menu.png"

xdotool key Escape Escape Escape Escape; sleep 0.4
xdotool key super+r; sleep 0.4
xdotool key Down Down Down Right; sleep 0.8
xdotool key Right; sleep 0.6
import -window root "$work/icons.png"
convert "$work/icons.png" -trim +repage -bordercolor black -border 12 "$top/docs/quillfold-type-icons.png"
echo "wrote docs/quillfold-type-icons.png"

xdotool key Escape Escape Escape Escape; sleep 0.4
xdotool key super+r; sleep 0.4
xdotool key Down Down Right; sleep 0.8
xdotool key Right; sleep 0.6
import -window root "$work/look.png"
convert "$work/look.png" -trim +repage -bordercolor black -border 12 "$top/docs/tintswap-look.png"
echo "wrote docs/tintswap-look.png"

xdotool key Escape Escape Escape Escape; sleep 0.4
xdotool key super+r; sleep 0.4
xdotool key Down Down Right; sleep 0.8
xdotool key Down Down Down Right; sleep 0.6
xdotool key Right; sleep 0.8
import -window root "$work/fonts.png"
convert "$work/fonts.png" -trim +repage -bordercolor black -border 12 "$top/docs/tintswap-look-fonts.png"
echo "wrote docs/tintswap-look-fonts.png"
