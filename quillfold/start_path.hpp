// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Turning the DIRECTORY argument into the start path of a listing.
#pragma once
#include <string>

// The argument without its final "." elements, completed against `cwd` and
// normalised lexically; "." names `cwd` itself. An empty `cwd` (unreadable)
// leaves a relative argument relative.
std::string resolveStartPath(const std::string& argument, const std::string& cwd);
