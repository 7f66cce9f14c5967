// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "start_path.hpp"

#include "fspath.hpp"

// Strips until a pass changes nothing, then completes and normalises.
std::string resolveStartPath(const std::string& argument, const std::string& cwd)
{
    std::string start = argument;
    for (std::string stripped; (stripped = path_strip_trailing_dot(start)) != start;)  // "x/./" too
        start = stripped;
    // Only an argument made up wholly of dot elements gets here; an empty one goes on to be
    // completed.
    if (start.empty() && !argument.empty())
        return path_normalize(cwd);
    if (!cwd.empty())
        start = path_complete(start, cwd);
    return path_normalize(start);
}
