// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Finding an icon file by name in the user's icon theme, by freedesktop's
// icon theme rules: the theme, its Inherits chain (loops and missing themes
// passed over), hicolor last, then the unthemed pixmaps folder. What a
// theme folder holds is read from its icon-theme.cache where that is
// current, else from one listing of each of its directories: a name that
// is in no theme costs no more than one that is.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "icon_cache.hpp"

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
    // Whether `theme` is installed (has an index.theme in a base folder).
    bool installed(const std::string& theme) const;

private:
    struct Directory {
        std::string path;  // relative to the theme's folder
        int size = 0, minSize = 0, maxSize = 0, threshold = 2, scale = 1;
        enum class Type { fixed, scalable, threshold } type = Type::threshold;
        bool matches(int wanted) const;
        int distance(int wanted) const;
    };
    // Where a theme folder's directory is read from: not known yet, its
    // listing, nowhere (no such directory), or the index in the cache.
    enum Source : int { unknown = -3, listed = -2, none = -1 };
    struct Folder {
        std::string path;
        std::unique_ptr<IconCache> cache;  // current and whole, or null
        bool cacheTried = false;
        std::vector<int> sources;          // a Source or a cache index, by directory
    };
    struct Theme {
        bool found = false;
        std::vector<Folder> folders;  // the theme's folder in each base that has it
        std::vector<Directory> directories;
        std::vector<std::string> inherits;
    };

    Theme& theme(const std::string& name) const;
    std::string inTheme(Theme& theme, const std::string& name, int size,
                        const std::vector<std::string>& extensions) const;
    // Whether `folder`'s directory `directory` holds the file name.extension.
    bool holds(Theme& theme, Folder& folder, std::size_t directory, const std::string& name,
               const std::string& extension) const;
    int sourceOf(const Theme& theme, Folder& folder, std::size_t directory) const;
    // The names in a folder, read once.
    const std::unordered_set<std::string>& listing(const std::string& folder) const;
    bool found(const std::string& file) const;

    std::vector<std::string> mBases;
    std::string mPixmaps;
    std::function<bool(const std::string&)> mAccept;
    mutable std::map<std::string, Theme> mThemes;  // read once each
    mutable std::unordered_map<std::string, std::unordered_set<std::string>> mListings;
};
