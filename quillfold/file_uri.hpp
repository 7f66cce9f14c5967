// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Local file URIs, decoded as GLib's g_filename_from_uri decodes them (the
// rules every GTK file chooser and recent-files list goes by).
#pragma once
#include <string>

enum class FileUri {
    local,      // a path of this machine
    otherHost,  // a path on another host (file://HOST/path)
    invalid,    // a "file:" URI that GLib refuses
    notFile,    // another scheme, or no "file:/" at the start
};

// What `uri` names, and `path` when it is a path: "file:" in any case
// then "/path", "///path" or "//HOST/path", where HOST is a host name of
// letters, digits and "-" (its last label starting with a letter, "%XX"
// only for non-ASCII) or empty; this machine's are none, "localhost" and
// its own name. The path has its "%XX" decoded; refused: a "#" anywhere,
// "%" without two hex digits, an encoded NUL or "/", or a raw NUL.
FileUri decode_file_uri(const std::string& uri, std::string& path);

// True, with `path`, when `uri` is a path of this machine.
bool local_path_of_uri(const std::string& uri, std::string& path);
