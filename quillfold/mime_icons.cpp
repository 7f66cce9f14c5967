// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "mime_icons.hpp"

#include "fspath.hpp"
#include "helpers.hpp"

namespace {

// "TYPE:ICON" lines; a type named once already keeps its first icon.
void read_icon_file(const std::string& path, std::unordered_map<std::string, std::string>& icons)
{
    const std::string text = read_regular_file(path, 4u << 20);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        // A last line without a newline has `end` at text.size(), so `at` goes one past it and the
        // loop stops.
        at = end + 1;
        const std::size_t colon = line.find(':');
        // Blank lines, "#" comments and lines with an empty side are passed over: "image/png:"
        // stores nothing, so names() still falls back for that type.
        if (line.empty() || line.front() == '#' || colon == std::string::npos || colon == 0 ||
            colon + 1 == line.size())
            continue;
        // emplace leaves an existing key alone. One map is filled from folder after folder, so
        // this is what lets the earlier folder win.
        icons.emplace(line.substr(0, colon), line.substr(colon + 1));
    }
}

} // namespace

MimeIcons::MimeIcons(const std::vector<std::string>& mimeFolders)
{
    for (const std::string& folder : mimeFolders) {
        read_icon_file(path_join(folder, "icons"), mIcons);
        read_icon_file(path_join(folder, "generic-icons"), mGeneric);
    }
}

std::vector<std::string> MimeIcons::names(const std::string& type) const
{
    const std::size_t slash = type.find('/');
    auto own = mIcons.find(type);
    std::string icon = own != mIcons.end() ? own->second : type;
    // Only a name made from the type is changed; an icon read from a file stays as written.
    if (own == mIcons.end() && slash != std::string::npos)
        icon[slash] = '-';
    auto generic = mGeneric.find(type);
    if (generic != mGeneric.end())
        return {icon, generic->second};
    // Without a slash, substr(0, npos) takes the whole type: "foo" gives "foo-x-generic".
    return {icon, type.substr(0, slash) + "-x-generic"};
}
