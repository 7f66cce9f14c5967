// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "icon_theme.hpp"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "fspath.hpp"
#include "helpers.hpp"
#include "xdg_dirs.hpp"

namespace {

// The check follows symbolic links, so a link whose target is gone counts as missing.
bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

std::string trimmed(std::string text)
{
    strip_spaces(text);
    return text;
}

// The groups of a key file: group name to its keys and values.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// Keys that come before the first group header are dropped. A group that appears twice is merged
// into one, and the later value of a repeated key wins.
KeyFile parse_key_file(const std::string& text)
{
    KeyFile groups;
    std::map<std::string, std::string>* group = nullptr;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = trimmed(text.substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // The pointer stays good while later groups are added, because std::map never moves
            // its elements.
            group = &groups[line.substr(1, line.size() - 2)];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (group != nullptr && equals != std::string::npos)
            (*group)[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return groups;
}

// The fallback stands in for a missing or empty value only. Text that is no number goes through
// atoi and gives 0, so "Size=abc" becomes size 0 and its directory is later left out.
int number(const std::map<std::string, std::string>& keys, const char* key, int fallback)
{
    auto it = keys.find(key);
    return it == keys.end() || it->second.empty() ? fallback : std::atoi(it->second.c_str());
}

} // namespace

IconThemes::IconThemes(std::vector<std::string> bases, std::string pixmaps,
                       std::function<bool(const std::string&)> accept)
    : mBases(std::move(bases)), mPixmaps(std::move(pixmaps)), mAccept(std::move(accept))
{
}

// A cache or a listing only says that a name should be there. This asks the disk before a path is
// handed out, and mAccept sees only files that exist.
bool IconThemes::found(const std::string& file) const
{
    return exists(file) && (!mAccept || mAccept(file));
}

// With size 48 and threshold 2, a threshold directory takes 46 to 50. A scalable one goes by its
// minimum and maximum alone, and its nominal size plays no part.
bool IconThemes::Directory::matches(int wanted) const
{
    switch (type) {
    case Type::fixed: return size == wanted;
    case Type::scalable: return minSize <= wanted && wanted <= maxSize;
    case Type::threshold: return size - threshold <= wanted && wanted <= size + threshold;
    }
    return false;
}

// How many pixels `wanted` lies outside the range that matches() accepts, and 0 exactly where
// matches() is true. A scalable directory of 16 to 256 is 44 away from 300; a threshold one of 48
// with threshold 2 is 6 away from 40.
int IconThemes::Directory::distance(int wanted) const
{
    switch (type) {
    case Type::fixed: return std::abs(size - wanted);
    case Type::scalable:
        return wanted < minSize ? minSize - wanted : wanted > maxSize ? wanted - maxSize : 0;
    case Type::threshold:
        return wanted < size - threshold ? size - threshold - wanted
               : wanted > size + threshold ? wanted - size - threshold
                                           : 0;
    }
    return INT_MAX;
}

// Loads a theme on first use and returns the remembered entry afterwards. The entry is made before
// anything is checked, so a missing theme is remembered as well and the disk is not searched for
// it again. References stay valid while other themes are loaded, since std::map does not move its
// elements.
IconThemes::Theme& IconThemes::theme(const std::string& name) const
{
    auto known = mThemes.find(name);
    if (known != mThemes.end())
        return known->second;
    Theme& theme = mThemes[name];
    // Names come from callers and from Inherits lines. One with a slash, or a dot name, would lead
    // out of the base folders, so it stays a theme that was not found.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return theme;
    // The theme's folder in every base folder holds its icons; the first
    // index.theme describes it.
    std::string index_file;
    for (const std::string& base : mBases) {
        const std::string folder = path_join(base, name);
        if (!exists(folder))
            continue;
        // A folder without an index.theme of its own still counts: its icons are looked up by the
        // directories that the chosen index describes.
        theme.folders.push_back(Folder{folder, nullptr, false, {}});
        if (index_file.empty() && exists(path_join(folder, "index.theme")))
            index_file = path_join(folder, "index.theme");
    }
    if (index_file.empty()) {
        theme.folders.clear();
        return theme;
    }
    // Set before the contents are parsed: a theme whose index has no "Icon Theme" group counts as
    // installed, but brings no directories and no parents.
    theme.found = true;
    const KeyFile index = parse_key_file(read_regular_file(index_file, 1 << 20));
    auto main = index.find("Icon Theme");
    if (main == index.end())
        return theme;
    auto list = [&main](const char* key) {
        auto it = main->second.find(key);
        return it == main->second.end() ? std::vector<std::string>() : split_list(it->second, ',');
    };
    for (const std::string& parent : list("Inherits"))
        theme.inherits.push_back(trimmed(parent));
    for (const std::string& entry : list("Directories")) {
        Directory directory;
        directory.path = trimmed(entry);
        // A directory that is listed but has no group of its own has no known size, so it is
        // passed over.
        auto keys = index.find(directory.path);
        if (keys == index.end())
            continue;
        directory.size = number(keys->second, "Size", 0);
        directory.scale = number(keys->second, "Scale", 1);
        // Without MinSize and MaxSize both limits equal Size, so a scalable directory then matches
        // that one size only.
        directory.minSize = number(keys->second, "MinSize", directory.size);
        directory.maxSize = number(keys->second, "MaxSize", directory.size);
        directory.threshold = number(keys->second, "Threshold", 2);
        auto type = keys->second.find("Type");
        // A missing Type, and also one that is not recognised, is treated as Threshold.
        const std::string kind = type == keys->second.end() ? "Threshold" : type->second;
        directory.type = kind == "Fixed"      ? Directory::Type::fixed
                         : kind == "Scalable" ? Directory::Type::scalable
                                              : Directory::Type::threshold;
        // Directories for scaled displays are left out because lookups ask for plain pixels. The
        // size test also drops directories whose Size is missing.
        if (directory.size > 0 && directory.scale == 1)
            theme.directories.push_back(directory);
    }
    // sources[i] belongs to directories[i], so it can be sized only once the list of directories
    // is final.
    for (Folder& folder : theme.folders)
        folder.sources.assign(theme.directories.size(), unknown);
    return theme;
}

bool IconThemes::installed(const std::string& name) const
{
    return theme(name).found;
}

// A folder that is missing or cannot be read gives an empty set, which is remembered like any
// other. Files added after the first call are not seen. The returned reference survives later
// insertions, as std::unordered_map keeps its elements in place.
const std::unordered_set<std::string>& IconThemes::listing(const std::string& folder) const
{
    auto [it, added] = mListings.try_emplace(folder);
    if (!added)
        return it->second;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            it->second.insert(entry->d_name);
        ::closedir(dir);
    }
    return it->second;
}

// A directory is read from the cache when the cache is not older than it
// (to the second, as GTK compares), else listed.
int IconThemes::sourceOf(const Theme& theme, Folder& folder, std::size_t directory) const
{
    // The flag is separate from the pointer so that a folder with no usable cache, or whose cache
    // was dropped by holds(), is not tried again.
    if (!folder.cacheTried) {
        folder.cacheTried = true;
        folder.cache = IconCache::open(folder.path);
    }
    if (!folder.cache)
        return listed;
    struct stat st;
    const std::string path = path_join(folder.path, theme.directories[directory].path);
    if (::stat(path.c_str(), &st) != 0)
        return none;
    // Only this directory falls back to a listing; its siblings that did not change still use the
    // cache.
    if (st.st_mtime > folder.cache->mtime())
        return listed;
    // Cache indexes are 0 or more and the Source values are all negative, so one int can carry
    // either.
    const int index = folder.cache->directoryIndex(theme.directories[directory].path);
    return index < 0 ? none : index;
}

// Settles the directory's source on the first question and keeps it in folder.sources, so later
// names cost one lookup in the cache or in the listing.
bool IconThemes::holds(Theme& theme, Folder& folder, std::size_t directory, const std::string& name,
                       const std::string& extension) const
{
    int& source = folder.sources[directory];
    if (source == unknown)
        source = sourceOf(theme, folder, directory);
    if (source == none)
        return false;
    if (source == listed)
        return listing(path_join(folder.path, theme.directories[directory].path)).count(name + "." + extension) != 0;
    // The cache knows no other format (GTK loads no other).
    unsigned format = 0;
    if (extension == "png")
        format = IconCache::png;
    else if (extension == "svg")
        format = IconCache::svg;
    else if (extension == "xpm")
        format = IconCache::xpm;
    // The lookup has to come before usable(), because it may itself be what finds the cache
    // broken. A 0 from a broken cache does not mean that the icon is absent.
    const unsigned formats = folder.cache->formats(name, source);
    if (folder.cache->usable())
        return (formats & format) != 0;
    // Found broken while read: the folder is listed from now on.
    folder.cache.reset();
    // Indexes stored for the other directories point into the cache just dropped, so all are
    // forgotten. The repeated call cannot come back here: with no cache, sourceOf() answers
    // `listed`.
    folder.sources.assign(folder.sources.size(), unknown);
    return holds(theme, folder, directory, name, extension);
}

// If T inherits A and B, and A inherits C, the order is T, A, C, B, then hicolor. The parents are
// pushed in reverse so that the first one is popped first, and `seen` ends loops and drops
// repeats.
std::vector<std::string> IconThemes::chain(const std::string& start) const
{
    std::vector<std::string> order;
    std::set<std::string> seen;
    // Depth first: a parent's own parents before the next parent.
    std::vector<std::string> stack = {start};
    while (!stack.empty()) {
        const std::string name = stack.back();
        stack.pop_back();
        if (!seen.insert(name).second)
            continue;
        const Theme& found = theme(name);
        if (!found.found)
            continue;
        order.push_back(name);
        for (auto parent = found.inherits.rbegin(); parent != found.inherits.rend(); ++parent)
            stack.push_back(*parent);
    }
    // When some theme inherits hicolor by name, it keeps the place where it was reached and is not
    // added again.
    if (seen.count("hicolor") == 0 && theme("hicolor").found)
        order.push_back("hicolor");
    return order;
}

// The first pass takes the first directory that matches the size, the second the nearest one. The
// order of extensions decides only within one directory of one folder: an SVG in an earlier
// matching directory wins over a PNG in a later one.
std::string IconThemes::inTheme(Theme& theme, const std::string& name, int size,
                                const std::vector<std::string>& extensions) const
{
    for (std::size_t i = 0; i < theme.directories.size(); ++i) {
        const Directory& directory = theme.directories[i];
        if (!directory.matches(size))
            continue;
        for (Folder& folder : theme.folders) {
            for (const std::string& extension : extensions) {
                if (!holds(theme, folder, i, name, extension))
                    continue;
                const std::string file = path_join(path_join(folder.path, directory.path), name + "." + extension);
                if (found(file))
                    return file;
            }
        }
    }
    std::string closest;
    int best = INT_MAX;
    for (std::size_t i = 0; i < theme.directories.size(); ++i) {
        const Directory& directory = theme.directories[i];
        const int distance = directory.distance(size);
        // On a tie the directory listed first stays: for 40 pixels, fixed sizes 32 and 48 are both
        // 8 away. The test also spares lookups that could not improve the result.
        if (distance >= best)
            continue;
        for (Folder& folder : theme.folders) {
            for (const std::string& extension : extensions) {
                // Once a file is found at this distance, `best` equals it, and the remaining
                // folders and extensions are skipped.
                if (distance >= best || !holds(theme, folder, i, name, extension))
                    continue;
                const std::string file = path_join(path_join(folder.path, directory.path), name + "." + extension);
                if (found(file)) {
                    closest = file;
                    best = distance;
                }
            }
        }
    }
    return closest;
}

std::string IconThemes::find(const std::string& start, const std::string& name, int size,
                             const std::vector<std::string>& extensions) const
{
    return find(start, std::vector<std::string>{name}, size, extensions);
}

std::string IconThemes::find(const std::string& start, const std::vector<std::string>& names, int size,
                             const std::vector<std::string>& extensions) const
{
    // An empty name or one with a slash names no icon within a folder, so it is skipped while the
    // other names are still tried.
    auto plain = [](const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; };
    for (const std::string& member : chain(start)) {
        for (const std::string& name : names) {
            const std::string file = plain(name) ? inTheme(theme(member), name, size, extensions) : "";
            if (!file.empty())
                return file;
        }
    }
    // Unthemed icons: directly in the base folders, then the pixmaps folder.
    std::vector<std::string> places = mBases;
    places.push_back(mPixmaps);
    // The names are the outer loop here, unlike in the themes: the first name in the pixmaps
    // folder comes before the second name in a base folder. Size plays no part.
    for (const std::string& name : names) {
        for (const std::string& place : places) {
            for (const std::string& extension : extensions) {
                if (!plain(name) || listing(place).count(name + "." + extension) == 0)
                    continue;
                const std::string file = path_join(place, name + "." + extension);
                if (found(file))
                    return file;
            }
        }
    }
    return "";
}
