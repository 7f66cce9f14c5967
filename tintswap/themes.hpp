// Finding the installed GTK+ 2.0 themes: the system theme directory, then
// ~/.themes, where a theme is a directory holding gtk-2.0/gtkrc.
#pragma once
#include <map>
#include <string>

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

// The system theme directory, as GTK+ 2.0 finds it: $GTK_DATA_PREFIX/share/themes,
// or that of the prefix GTK+ was built with (a build setting; Debian's: /usr).
std::string system_theme_dir();
