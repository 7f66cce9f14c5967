// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "qt_configs.hpp"

#include <cstdlib>
#include <unistd.h>

#include "fspath.hpp"
#include "themes.hpp"
#include "xdg_dirs.hpp"

std::vector<QtConfig> qt_configs()
{
    std::vector<QtConfig> files;
    const char* platform = std::getenv("QT_QPA_PLATFORMTHEME");
    for (const char* tool : {"qt5ct", "qt6ct"}) {
        const std::string file = path_join(path_join(xdg_config_home(HomePath), tool), std::string(tool) + ".conf");
        if ((platform != nullptr && std::string(platform) == tool) || ::access(file.c_str(), F_OK) == 0)
            files.push_back({tool, file});
    }
    return files;
}
