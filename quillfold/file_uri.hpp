// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Local file URIs, decoded as GLib decodes them (the rules every GTK file
// chooser and recent-files list goes by).
#pragma once
#include <string>

// The path of "file:///path" or "file://localhost/path": %XX decoded;
// false for another scheme or host, a "#" (a fragment), a "%" without two
// hex digits after it, an encoded NUL or "/" (GLib refuses both), or a raw
// NUL.
bool local_path_of_uri(const std::string& uri, std::string& path);
