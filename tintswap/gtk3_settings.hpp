// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The theme name in the settings files of GTK 3 and 4 (settings.ini, a key
// file, as qt5ct's and qt6ct's are too) and of xsettingsd; every other line
// stays byte for byte.
#pragma once
#include <string>

// `content` of a settings.ini with gtk-theme-name=`name` in its [Settings]
// group: each such key set (commented ones stay), or else the key put
// right after the group's first line, or else the group and the key put at
// the end. Line ends follow the file's (CRLF too). A byte-order mark in
// front, with which GLib reads no key file, is left out.
std::string with_gtk_theme_name(const std::string& content, const std::string& name);

// The same for any key and its value, as a key file holds it (see
// key_file_value for a string); and for any group (for qt5ct.conf's
// [Appearance], an index.theme's [Icon Theme]).
std::string with_gtk_setting(const std::string& content, const std::string& key, const std::string& value);
std::string with_key_file_setting(const std::string& content, const std::string& group, const std::string& key,
                                  const std::string& value);
// `content` without the key in its [Settings] group; every other line kept.
std::string without_gtk_setting(const std::string& content, const std::string& key);
// The same for any group.
std::string without_key_file_setting(const std::string& content, const std::string& group, const std::string& key);

// `content` of an xsettingsd file with Net/ThemeName "`name`": each such
// setting replaced, or else one added at the end.
std::string with_xsettings_theme_name(const std::string& content, const std::string& name);

// The same for the setting `name` and its value as xsettingsd reads one:
// a number, or a string in xsettings_string's quotes.
std::string with_xsetting(const std::string& content, const std::string& name, const std::string& value);
// A string between double quotes, with "\" before '"' and "\".
std::string xsettings_string(const std::string& text);

// A value as Qt's settings files read one back: as it is, or, when it
// holds what they would take apart, as xsettings_string quotes it.
std::string qt_value(const std::string& value);

// A string as a key file's value: GLib's escapes for a leading blank, a
// backslash and control characters.
std::string key_file_value(const std::string& text);
