// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Path rules over plain strings: elements separated by "/", a path ending in
// "/" has "." as its last element, and normalisation is purely lexical.
#pragma once
#include <string>
#include <string_view>

#include "result.hpp"

// One "/" between the two, none when `left` is empty or ends in "/", or
// `right` begins with "/".
std::string path_join(std::string_view left, std::string_view right);
// Whether that join puts a "/" between the two.
bool path_join_needs_slash(std::string_view left, std::string_view right);

// "" for "", "/" for "/", "." for a path ending in "/", else the text after
// the last "/" (the whole path when it holds none).
std::string path_last_element(const std::string& path);

// A path whose last element is "." loses it, then the "/" left at its end
// (a root "/" stays).
std::string path_strip_trailing_dot(const std::string& path);

// A relative, non-empty path gets `cwd` and "/" in front.
std::string path_complete(const std::string& path, const std::string& cwd);

// Drops "." elements but the first and the last, a ".." with the name in
// front of it, and a ".." right after the root; the file system is not
// consulted.
std::string path_normalize(const std::string& path);

// The process's working directory, or why it cannot be read ("cannot read
// the working directory: REASON").
Result<std::string> current_dir();
