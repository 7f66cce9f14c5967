// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The settings files of qt5ct and qt6ct, which Qt programs follow where a
// session uses them.
#pragma once
#include <string>
#include <vector>

struct QtConfig {
    const char* tool;  // "qt5ct", "qt6ct"
    std::string path;  // $XDG_CONFIG_HOME/qt5ct/qt5ct.conf...
};

// qt5ct's and qt6ct's files, where a session uses them: the one that
// QT_QPA_PLATFORMTHEME names, and any that exists already. qt5ct's first.
std::vector<QtConfig> qt_configs();
