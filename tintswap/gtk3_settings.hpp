// The theme name in the settings files of GTK 3 and 4 (settings.ini, a key
// file) and of xsettingsd; every other line stays byte for byte.
#pragma once
#include <string>

// `content` of a settings.ini with gtk-theme-name=`name` in its [Settings]
// group: each such key set (commented ones stay), or else the key put
// right after the group's first line, or else the group and the key put at
// the end. Line ends follow the file's (CRLF too). A byte-order mark in
// front, with which GLib reads no key file, is left out.
std::string with_gtk_theme_name(const std::string& content, const std::string& name);

// `content` of an xsettingsd file with Net/ThemeName "`name`": each such
// setting replaced, or else one added at the end.
std::string with_xsettings_theme_name(const std::string& content, const std::string& name);
