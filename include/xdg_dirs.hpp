// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The XDG base directories and other colon-separated lists of folders,
// read one way for both programs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The pieces of a list such as PATH or XDG_DATA_DIRS, split at `separator`;
// empty pieces are left out.
std::vector<std::string> split_list(std::string_view text, char separator = ':');

// The value of the XDG setting `variable` when it is a path from the root
// (freedesktop's base folder rules ignore relative ones), else `fallback`.
std::string xdg_dir(const char* variable, const std::string& fallback);

// $XDG_CONFIG_HOME (HOME/.config), $XDG_DATA_HOME (HOME/.local/share),
// $XDG_CACHE_HOME (HOME/.cache) for the home folder `home`.
std::string xdg_config_home(const std::string& home);
std::string xdg_data_home(const std::string& home);
std::string xdg_cache_home(const std::string& home);

// The folders of $XDG_DATA_DIRS that are paths from the root, or
// /usr/local/share and /usr/share when it is unset or empty.
std::vector<std::string> xdg_data_dirs();
