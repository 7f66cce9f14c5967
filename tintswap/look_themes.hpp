// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The icon and cursor themes installed, and the user's current choices of
// the look: GTK theme, icon theme, cursor theme, dark or light.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "font_look.hpp"

// The icon theme folders, in GTK's order: $XDG_DATA_HOME/icons, ~/.icons,
// each $XDG_DATA_DIRS/icons.
std::vector<std::string> icon_theme_dirs();

// Icon themes: folders with an index.theme whose [Icon Theme] group has
// Directories and is not Hidden. Cursor themes: folders with a cursors/
// folder (links followed), but "default", which only points at one. The
// first of icon_theme_dirs() that holds a name wins. Name to folder.
std::map<std::string, std::string> find_icon_themes();
std::map<std::string, std::string> find_cursor_themes();

enum class Scheme { default_, dark, light };

// The look as picked: tintswap's record of it (look_record.hpp), else
// what the settings say now; "" for a theme none names.
struct CurrentLook {
    std::string gtkTheme;    // the GTK theme shown: gtk-theme-name of settings.ini, else ~/.gtkrc-2.0, else
                             // GTK's Adwaita
    std::string pickedTheme; // the GTK theme as picked, of which gtkTheme may be the dark variant
    std::string iconTheme;   // gtk-icon-theme-name, the same way
    std::string cursorTheme; // gtk-cursor-theme-name, else ~/.icons/default/index.theme's Inherits
    Scheme scheme = Scheme::default_;  // gtk-application-prefer-dark-theme of settings.ini
    FontLook fonts;          // gtk-font-name and the gtk-xft-* settings, the same way
};
CurrentLook current_look();
// What the settings say now, the record left aside.
CurrentLook look_of_files();

// "dark", "light", "default", and back; false for another word.
const char* scheme_name(Scheme scheme);
bool parse_scheme(const std::string& word, Scheme& scheme);
