// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "xdg_dirs.hpp"

#include <cstdlib>

#include "fspath.hpp"

// Reads folder settings from the environment: split_list cuts lists into pieces, xdg_dir picks a
// single folder or its fallback, and the functions after them apply both rules to named variables.
// "/a::/b" gives "/a" and "/b".
std::vector<std::string> split_list(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string xdg_dir(const char* variable, const std::string& fallback)
{
    // An unset, empty or relative value ends in the fallback; an empty one has its closing NUL at
    // value[0].
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : fallback;
}

std::string xdg_config_home(const std::string& home)
{
    return xdg_dir("XDG_CONFIG_HOME", path_join(home, ".config"));
}

std::string xdg_data_home(const std::string& home)
{
    return xdg_dir("XDG_DATA_HOME", path_join(home, ".local/share"));
}

std::string xdg_cache_home(const std::string& home)
{
    return xdg_dir("XDG_CACHE_HOME", path_join(home, ".cache"));
}

std::vector<std::string> xdg_data_dirs()
{
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::vector<std::string> dirs;
    for (std::string& dir : split_list(value != nullptr && *value != '\0' ? value : "/usr/local/share:/usr/share")) {
        // front() needs a non-empty piece, which split_list ensures. A list of relative folders
        // only gives an empty result, not the default.
        if (dir.front() == '/')
            dirs.push_back(std::move(dir));
    }
    return dirs;
}
