// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "recent.hpp"

#include <algorithm>
#include <cstdlib>

#include "cache_file.hpp"
#include "dirscan.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "ls_menu.hpp"
#include "ls_options.hpp"
#include "menu.hpp"
#include "quote.hpp"
#include "say.hpp"
#include "type_icons.hpp"
#include "xbel_reader.hpp"

const char kRecentFilesLabel[] = "Recent files";

namespace {

// As many as a folder's listing shows before it cuts the list.
std::size_t files_shown()
{
    const long long most = static_cast<long long>(options.max_files) + 2;
    return most < 1 ? 1 : static_cast<std::size_t>(most);
}

// The newest bookmarks whether their files exist or not, as many as this
// keeps: a run checks which exist, in their order, and reads the list again
// only when too few do.
std::size_t candidates_kept(std::size_t shown)
{
    return std::max<std::size_t>(64, 4 * shown);
}

std::string candidates_text(const std::vector<RecentFile>& files)
{
    std::string text;
    for (const RecentFile& file : files) {
        char time[40];
        std::snprintf(time, sizeof time, "%.6f", file.time);
        text += std::string(time) + "\t" + std::to_string(file.order) + "\t" + file.path;
        text += '\0';
    }
    return text;
}

std::vector<RecentFile> candidates_of(std::string_view text)
{
    std::vector<RecentFile> files;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\0', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(text.substr(at, end - at));
        at = end + 1;
        const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (second == std::string::npos)
            continue;
        files.push_back({line.substr(second + 1), std::strtod(line.c_str(), nullptr),
                         static_cast<std::size_t>(std::strtoull(line.c_str() + first + 1, nullptr, 10))});
    }
    return files;
}

// The newest files that exist: from the cache when the recent files are
// as they were when it was made (PekWM opens the menu again and again),
// else read, and the cache made again; read with --debug, which says what
// the file holds.
RecentFiles newest_files(const std::string& home, std::size_t shown)
{
    const std::string xbel = recent_files_path(home);
    const std::size_t kept = candidates_kept(shown);
    const std::string key = "recent 2\t" + xbel + "\t" + std::to_string(kept);
    // Another user's cache, or one that others may change, is not used.
    const Result<std::string> folder = trusted_cache_folder(home, false);
    const std::string path = folder ? path_join(folder.value(), "recent-" + cache_name(key) + ".cache") : "";
    CacheFile cache;
    RecentFiles recent;
    std::vector<RecentFile> candidates;
    if (!options.debug && !path.empty() && cache.load(path, key)) {
        candidates = candidates_of(cache.body());
    } else {
        recent = read_recent_files(xbel, kept, options.debug, false);
        candidates = std::move(recent.files);
        cache.make(key, {xbel}, candidates_text(candidates));
        const Result<std::string> made = path.empty() ? trusted_cache_folder(home, true) : folder;
        const std::string target = made ? path_join(made.value(), "recent-" + cache_name(key) + ".cache") : "";
        if (target.empty())
            recent.notes.push_back("not kept: the cache is not used: " + made.reason());
        else if (const Result<void> saved = cache.save(target); !saved)
            recent.notes.push_back("not kept: " + saved.reason());
    }
    recent.files.clear();
    for (RecentFile& file : candidates) {
        if (recent.files.size() == shown)
            break;
        const PathType type = path_status(file.path).type;
        if (type == PathType::regular)
            recent.files.push_back(std::move(file));
        else
            recent.notes.push_back(std::string("left out, ") + (type == PathType::missing ? "no such file: " : "not a file: ") +
                                   file.path);
    }
    // Too many of them gone: the older ones, read again.
    if (recent.files.size() < shown && candidates.size() == kept)
        return read_recent_files(xbel, shown, options.debug);
    return recent;
}

} // namespace

void addRecentFiles(Menu* menu, const RunContext& run)
{
    const std::string& home = run.home.value();
    const RecentFiles recent = newest_files(home, files_shown());
    if (options.debug) {
        for (const std::string& note : recent.notes)
            say("# recent files: " + note);
    }
    if (recent.files.empty()) {
        menu->addNothingEntry("No recent files", "", false);
        return;
    }
    const std::string icon = options.show_icons ? options.file_icon : "";
    menu->reserveEntries(recent.files.size());
    for (const RecentFile& file : recent.files) {
        const std::size_t slash = file.path.rfind('/');
        const std::string folder = slash == 0 ? "/" : file.path.substr(0, slash);
        const std::string name = file.path.substr(slash + 1);
        std::string typeIcon = run.type_icons != nullptr ? run.type_icons->file(folder, name) : "";
        menu->addExecEntry(shown_name(name), options.execapp, shell_quote(file.path),
                           typeIcon.empty() ? icon : typeIcon, false);
    }
}
