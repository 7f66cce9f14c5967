// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Reading the files that a switch rewrites (~/.gtkrc-2.0, GTK 3's and 4's
// settings.ini, xsettingsd's settings), and replacing them without ever
// losing them.
#pragma once
#include <optional>
#include <string>

#include "result.hpp"

// The whole file, following symbolic links; nothing for a missing file (or
// a link to one). The reason names the file, when it cannot be read.
Result<std::optional<std::string>> read_file_whole(const std::string& path);

// The modification time that a new file gets: the clock's, or, for
// ~/.gtkrc-2.0, one whose seconds are past the old file's.
enum class FileTime { now, newer };

// Replaces the file that `path` names (the file a symbolic link points to,
// the link staying) with `content`: a new file in the same directory,
// flushed to disk and renamed over the old one, with its owner, group,
// permission bits and extended attributes as far as the running user may
// set them. With FileTime::newer, the new file, and a link at `path`, get
// a modification time whose seconds are past the old one's (at most one
// second ahead of the clock), so that GTK+ 2.0 sees the change.
// New files that killed switches left behind (named after the file:
// .NAME.tintswap-XXXXXX, or NAME.tintswap-XXXXXX for a NAME with a dot in
// front) are removed first. On failure, the reason names the file; the old
// file is untouched and the new one removed.
Result<void> replace_file(const std::string& path, const std::string& content, FileTime time = FileTime::now);

// Whether the file may be replaced: not when it is read-only (no write bit
// set), which says the user wants it kept as it is, or its folder (after
// links) cannot take the new file; the reason then says why.
Result<void> may_replace(const std::string& path);

// How many other names (hard links) the file has; they keep the old text
// when it is replaced.
unsigned long other_links(const std::string& path);
