// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The settings files of qt5ct and qt6ct, which Qt programs follow where a
// session uses them; and the record of the colours that a dark pick
// replaced there, which light and the theme's own bring back.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

struct QtConfig {
    const char* tool;  // "qt5ct", "qt6ct"
    std::string path;  // $XDG_CONFIG_HOME/qt5ct/qt5ct.conf...
};

// qt5ct's and qt6ct's files, where a session uses them: the one that
// QT_QPA_PLATFORMTHEME names, and any that exists already. qt5ct's first.
std::vector<QtConfig> qt_configs();

// The colour keys of [Appearance], as the file holds them (nothing for a
// key that is not there).
struct QtColours {
    std::optional<std::string> scheme;   // color_scheme_path
    std::optional<std::string> palette;  // custom_palette
    bool operator==(const QtColours& other) const { return scheme == other.scheme && palette == other.palette; }
};

// What a dark pick replaced in a tool's file, and what it wrote there.
struct QtKept {
    QtColours kept;
    QtColours written;
};

// The record of the colours kept, tool by tool:
// $XDG_STATE_HOME/tintswap/qt-colours (~/.local/state/...).
std::string qt_kept_path();

QtColours qt_colours(const std::string& conf);

// `conf` with the colour keys set as `colours` holds them (a key that it
// does not hold taken out); every other line kept.
std::string with_qt_colours(const std::string& conf, const QtColours& colours);

// The record's text read, and made again.
std::map<std::string, QtKept> read_qt_kept(const std::string& record);
std::string qt_kept_text(const std::map<std::string, QtKept>& kept);
