// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --places: the home folder and the GTK bookmarks (those that every GTK
// file chooser shows), each a nested menu of that folder.
#pragma once
#include <string>
#include <vector>

#include "menu.hpp"
#include "run_context.hpp"

struct Place {
    std::string label;
    std::string path;
};

// The bookmarks in the text of a GTK bookmarks file: lines "file:///path
// [label]", the path percent-encoded. Other schemes, bad lines and paths
// that are not folders are left out, each with a note in `notes`.
// Paths are decoded as GLib decodes file URIs ("%2F" and NUL bytes refused);
// lines longer than 64 KiB are left out.
std::vector<Place> parse_bookmarks(const std::string& text, std::vector<std::string>& notes);

// The same for the file at `path`, read a piece at a time: memory stays
// small whatever the file holds. Nothing when it is no regular file.
std::vector<Place> read_bookmarks(const std::string& path, std::vector<std::string>& notes);

// $XDG_CONFIG_HOME/gtk-3.0/bookmarks, or ~/.config/gtk-3.0/bookmarks.
std::string bookmarks_path(const std::string& home);

// Adds to `menu` one nested dynamic entry a place: the home folder, then
// each bookmark, run with the settings of the run `run` and the place's
// label as its title. `run` has a home folder.
void addPlaces(Menu* menu, const RunContext& run);
