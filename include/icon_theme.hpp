// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Finding an icon file by name in the user's icon theme, by freedesktop's
// icon theme rules: the theme, its Inherits chain (loops and missing themes
// passed over), hicolor last, then the unthemed pixmaps folder.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

class IconThemes {
public:
    // The base folders in their order: $XDG_DATA_HOME/icons, ~/.icons,
    // each $XDG_DATA_DIRS/icons, then /usr/share/pixmaps (unthemed). Only
    // files that `accept` (when given) takes are found.
    IconThemes(std::vector<std::string> bases, std::string pixmaps,
               std::function<bool(const std::string&)> accept = nullptr);

    // The file of icon `name` at `size` pixels in `theme`: an exact size
    // in the first theme of the chain that has the icon at all, else the
    // closest size there; extensions from `extensions` ("png", "svg"...)
    // in their order of preference. "" when no theme and no pixmap has it.
    std::string find(const std::string& theme, const std::string& name, int size,
                     const std::vector<std::string>& extensions) const;
    // The first of `names` in each theme of the chain in turn, as GTK looks
    // up a type's icon and its generic one: a theme's generic icon before
    // an icon of the type in a theme it inherits.
    std::string find(const std::string& theme, const std::vector<std::string>& names, int size,
                     const std::vector<std::string>& extensions) const;

    // The themes that a lookup in `theme` visits, in order.
    std::vector<std::string> chain(const std::string& theme) const;

private:
    struct Directory {
        std::string path;  // relative to the theme's folder
        int size = 0, minSize = 0, maxSize = 0, threshold = 2, scale = 1;
        enum class Type { fixed, scalable, threshold } type = Type::threshold;
        bool matches(int wanted) const;
        int distance(int wanted) const;
    };
    struct Theme {
        bool found = false;
        std::vector<std::string> folders;  // the theme's folder in each base that has it
        std::vector<Directory> directories;
        std::vector<std::string> inherits;
    };

    const Theme& theme(const std::string& name) const;
    std::string inTheme(const Theme& theme, const std::string& name, int size,
                        const std::vector<std::string>& extensions) const;
    bool found(const std::string& file) const;

    std::vector<std::string> mBases;
    std::string mPixmaps;
    std::function<bool(const std::string&)> mAccept;
    mutable std::map<std::string, Theme> mThemes;  // read once each
};
