// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Finding the installed GTK+ 2.0 themes: the system theme directory, then
// ~/.themes, where a theme is a directory holding gtk-2.0/gtkrc.
#pragma once
#include <map>
#include <string>
#include <vector>

// Theme name to theme directory, in byte order of the names.
using ThemeMap = std::map<std::string, std::string>;

extern ThemeMap ThemePaths;
extern std::string HomePath;

// Whether `path`/gtk-2.0/gtkrc is a regular file, following symbolic links.
bool is_theme(std::string path);

// Stores each theme directory found directly in `dir` in ThemePaths, by
// name; a later store of a name replaces the earlier one.
void iterate_dir(std::string dir);

// Scans the system theme directory, then HomePath/.themes; true when
// ThemePaths holds at least one theme afterwards.
bool find_themes();

// GTK 3's theme folders, in the order it searches them: $XDG_DATA_HOME/themes
// (~/.local/share/themes), ~/.themes, the themes folder of each
// $XDG_DATA_DIRS entry (/usr/local/share:/usr/share), the system folder.
// A folder that more than one setting names counts once.
std::vector<std::string> gtk3_theme_dirs();

// The first of those folders whose theme `name` has gtk-2.0/gtkrc: the
// one for GTK+ 2.0, where another holds its GTK 3 part alone. "" when
// none has.
std::string gtk2_theme_dir(const std::string& name);

// GTK 3's built-in themes, compiled into libgtk-3 and loaded before any
// folder of the same name: Adwaita (its default), HighContrast,
// HighContrastInverse. GTK 4.8 takes each name for one of its own
// built-ins, after any folder with a gtk-4.0 part: Adwaita for Default,
// HighContrast for Default-hc, and HighContrastInverse for Default (4.8
// misspells the name it checks for Default-hc-dark).
const std::vector<std::string>& gtk3_builtin_themes();
bool is_gtk3_builtin(const std::string& name);

// The theme GTK 3 shows when no setting names one.
inline const char kGtkDefaultTheme[] = "Adwaita";

// Where ThemePaths places a built-in theme: its folder among libgtk-3's
// resources, "resource:///org/gtk/libgtk/theme/NAME".
std::string builtin_theme_path(const std::string& name);

// GTK 3's built-in themes, then those folders' themes of GTK 3
// (gtk-3.0/gtk.css) or GTK+ 2.0 (gtk-2.0/gtkrc), regular files after
// links; a built-in, else the first folder that holds a name, wins, as in
// GTK 3. Missing folders are passed over in silence. True when ThemePaths
// holds at least one theme afterwards.
bool find_gtk3_themes();

// The system theme directory, as GTK+ 2.0 finds it: $GTK_DATA_PREFIX/share/themes,
// or that of the prefix GTK+ was built with (a build setting; Debian's: /usr).
std::string system_theme_dir();

// Whether GTK 3's settings and XSETTINGS can hold the name: UTF-8 text
// without control characters.
bool settings_can_hold(const std::string& name);
