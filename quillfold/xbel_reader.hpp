// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The recently used files that GTK programs record (an XBEL file, by
// default ~/.local/share/recently-used.xbel), read with expat as a stream:
// memory stays bounded whatever the file holds.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct RecentFile {
    std::string path;
    double time = 0;        // the later of its modified and visited times, seconds since the epoch
    std::size_t order = 0;  // its place in the file, for ties
};

struct RecentFiles {
    std::vector<RecentFile> files;   // newest first: at most the number asked for
    std::vector<std::string> notes;  // what was left out and why, with `notes` asked for
};

// The `most` newest bookmarks of the file at `path` that are local files
// (file: URIs, decoded by GLib's rules) which exist now (with `existing`;
// else whether they exist or not), each file once, as its newest
// bookmark (GLib refuses a file that has an href twice). A file that is
// missing, no regular
// file, malformed or cut short gives what could be read before the fault.
// No DTD is used, nor anything fetched: one in the file ends the reading.
RecentFiles read_recent_files(const std::string& path, std::size_t most, bool notes, bool existing = true);

// The same for the text of such a file.
RecentFiles parse_recent_files(const std::string& text, std::size_t most, bool notes, bool existing = true);

// An XBEL time ("2026-12-24T09:30:00.123456Z", an offset instead of "Z"
// too) as seconds since the epoch; 0 for another text.
double xbel_time(const std::string& text);

// $XDG_DATA_HOME/recently-used.xbel (~/.local/share/recently-used.xbel).
std::string recent_files_path(const std::string& home);
