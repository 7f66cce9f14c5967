// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "ls_menu.hpp"

#include <climits>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <unistd.h>
#include <vector>

#include "app_entries.hpp"
#include "dirscan.hpp"
#include "fspath.hpp"
#include "large_heap.hpp"
#include "listed_folders.hpp"
#include "ls_options.hpp"
#include "quote.hpp"
#include "say.hpp"
#include "sorted_scan.hpp"
#include "type_icons.hpp"
#include "utf8.hpp"

std::string ExecPath;

namespace {

bool is_hidden(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

bool is_temporary(std::string_view name)
{
    return !name.empty() && (name.front() == '#' || name.front() == '~' || name.back() == '~');
}

std::string_view last_name(const std::string& path)
{
    return std::string_view(path).substr(path.rfind('/') + 1);
}

// How many files the file phase can list before it cuts the list.
std::size_t files_listed_at_most()
{
    long long most = static_cast<long long>(options.max_files) + 2;
    return most < 1 ? 1 : static_cast<std::size_t>(most);
}

// One walk from the start folder: what it lists with, and what it has
// listed so far.
struct Walk {
    const RunContext& run;
    const FileSystem& fs;
    ListedFolders folders;
    std::size_t entries = 0;  // of the whole walk
};

// A large tree gets a heap of its own, once its entries pass 8192.
void countEntries(Walk& walk, std::size_t added)
{
    const bool large = walk.entries > 8192;
    walk.entries += added;
    if (!large && walk.entries > 8192)
        prepare_large_heap();
}

struct Scan {
    std::vector<std::string> dirs;
    std::vector<std::string> files;  // names of the first ones only: see files_listed_at_most
    long long dcount = 0;
    long long fcount = 0;
    long long odd = 0;               // odd entries, in the menu already
    std::string failure;
};

// The type icon of a role, "" without --type-icons.
std::string roleIcon(const RunContext& run, IconRole role)
{
    return run.type_icons != nullptr ? run.type_icons->role(role) : "";
}

// Its name shortened as every name is.
void addOddEntry(Menu* menu, const DirEntry& entry, TypeIcons* icons)
{
    std::string icon;
    if (icons != nullptr)
        icon = entry.type == EntryType::other         ? icons->odd(entry.format)
               : entry.type == EntryType::broken_link ? icons->odd(0)
                                                      : icons->role(IconRole::error);
    menu->addNothingEntry("Error, not a file nor a directory: " + shown_name(entry.name), icon, false);
}

// A folder's icon: by its type with --type-icons, else as -i says; a
// submenu has --folder-icon's in any case.
std::string folderIcon(const RunContext& run, const std::string& path, bool submenu)
{
    std::string icon = run.type_icons != nullptr ? run.type_icons->folder(path) : "";
    if (icon.empty() && (submenu || options.show_icons))
        icon = options.folder_icon;
    return icon;
}

// Phase 1: one pass over the directory (`opened`: its descriptor, or why
// it did not open); odd entries go into the menu at once. Hidden names are
// turned down before anything is asked about them.
Scan scan(Menu* menu, const std::string& path, const Result<int>& opened, const Walk& walk)
{
    Scan result;
    const std::size_t keep = files_listed_at_most();
    std::optional<SortedScan> sorted;
    if (options.sort != SortKey::none)
        sorted.emplace(SortRule{options.sort, walk.run.collation}, keep);
    auto shown = [](std::string_view name) { return options.show_hidden || !is_hidden(name); };
    auto visit = [&](const DirEntry& entry) {
        const bool temporary = is_temporary(entry.name) && !options.show_temp;
        switch (entry.type) {
        case EntryType::directory:
            if (sorted)
                sorted->addFolder(entry);
            else
                result.dirs.push_back(path_join(path, entry.name));
            ++result.dcount;
            return true;
        case EntryType::regular:
            if (temporary)
                return true;
            if (sorted)
                sorted->addFile(entry);
            else if (result.files.size() < keep)
                result.files.emplace_back(entry.name);
            ++result.fcount;
            return true;
        case EntryType::error:
            if (!entry.is_link && entry.error == std::errc::no_such_file_or_directory)
                return true;  // gone since the listing named it (a link too)
            if (options.debug)
                say("# " + describe_error("cannot examine", path_join(path, entry.name), entry.error));
            [[fallthrough]];
        case EntryType::other:
        case EntryType::broken_link:
            if (!temporary) {
                addOddEntry(menu, entry, walk.run.type_icons);
                ++result.odd;
            }
            return true;
        }
        return true;
    };
    if (!opened) {
        result.failure = opened.reason();
    } else if (const Result<bool> read = scan_open_directory(*opened, path, visit, shown, walk.fs); !read) {
        result.failure = read.reason();
    }
    if (sorted && result.failure.empty())
        sorted->finish(path, result.dirs, result.files);
    return result;
}

void listTree(Menu* menu, const std::string& path, Walk& walk, const Result<int>& opened);

// "cd -- 'path' &&". A path longer than the system takes at once goes in
// pieces, each relative to the one before, as the listing opens it, and
// with -P: the shell would join a logical one to the whole path again.
std::string change_folder_command(const std::string& path)
{
    if (path.size() < PATH_MAX)
        return "cd -- " + shell_quote(path) + " &&";
    std::string command;
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.size();
        if (end - start >= PATH_MAX)
            end = path.rfind('/', start + PATH_MAX - 1);
        if (end == std::string::npos || end <= start)  // no piece fits: cd says why
            end = path.size();
        command += "cd -P -- " + shell_quote(path.substr(start, end - start)) + " && ";
        start = end + 1;
    }
    command.pop_back();
    return command;
}

// Whether this user may enter the folder open as `fd` (else at `path`):
// the terminal starts there only then, whatever the listing shows.
bool may_enter(int fd, const std::string& path)
{
    return fd >= 0 ? ::faccessat(fd, ".", X_OK, 0) == 0 : ::access(path.c_str(), X_OK) == 0;
}

// With --terminal: a top entry that starts the terminal in the folder,
// one that this user may enter.
void addTerminalEntry(Menu* menu, const std::string& path, bool enterable, const RunContext& run)
{
    if (!options.terminal.empty() && enterable)
        menu->addExecEntry("Terminal here", change_folder_command(path), options.terminal,
                           roleIcon(run, IconRole::terminal), true);
}

// A sub-directory becomes a static submenu while the level bound allows,
// unless it is a folder that this run lists already (a link or a bind
// mount led back to it); then, as beyond the bound, a nested dynamic entry
// or an entry that opens it. It is opened first, to see which folder it is.
// Each is opened from the folder's `fd`, which is closed once the last is
// open: a chain of folders holds one descriptor, not one a level.
void addSubDirectories(Menu* menu, int& fd, const std::vector<std::string>& dirs, Walk& walk)
{
    const std::string dynamicCommand = nested_run_command(walk.run);
    for (const std::string& dir : dirs) {
        std::string name = shown_name(last_name(dir));
        if (menu->getLevel() < options.max_levels) {
            const Result<int> sub = open_directory_in(fd, last_name(dir), dir);
            if (&dir == &dirs.back() && fd >= 0) {
                ::close(fd);
                fd = -1;
            }
            std::optional<FolderId> id;
            if (!sub || !(id = folder_id_of(*sub)) || walk.folders.take(*id)) {
                listTree(menu->makeSubMenu(name, folderIcon(walk.run, dir, true)), dir, walk, sub);
                continue;
            }
            ::close(*sub);
        }
        const std::string icon = folderIcon(walk.run, dir, false);
        if (options.make_dynamic)
            menu->addDynamicEntry(name, dynamicCommand, shell_quote(dir), icon, false);
        else
            menu->addExecEntry("+ " + name, options.dirman, shell_quote(dir), icon, false);
    }
}

// A file's entry: with --open-with a submenu in the entry's place, that a
// nested run fills when it opens (a labelled dynamic entry would put its
// items here), with --apps one that opens it with its default
// application, else with -e.
// `nested`: the nested run's command, with --open-with.
void addFile(Menu* menu, const std::string& dir, const std::string& file, std::string icon, const RunContext& run,
             const std::string& nested)
{
    if (options.open_with)
        menu->makeEntrySubMenu(shown_name(file), std::move(icon))
            ->addDynamicEntry("", nested, shell_quote_path(dir, file), "", false);
    else if (run.apps != nullptr)
        addAppFileEntry(menu, shown_name(file), path_join(dir, file), icon, run);
    else
        menu->addExecEntry(shown_name(file), options.execapp, shell_quote_path(dir, file), std::move(icon), false);
}

// Phase 4; true when the list was cut.
bool addFiles(Menu* menu, const std::string& dir, const std::vector<std::string>& files, long long fcount,
              const RunContext& run)
{
    TypeIcons* icons = run.type_icons;
    const std::string icon = options.show_icons ? options.file_icon : "";
    const std::string nested = options.open_with ? nested_run_command(run) : "";
    long long counter = 0;
    for (const std::string& file : files) {
        std::string typeIcon = icons != nullptr ? icons->file(dir, file) : "";
        addFile(menu, dir, file, typeIcon.empty() ? icon : typeIcon, run, nested);
        if (counter > options.max_files && counter + 1 < fcount)
            return true;
        ++counter;
    }
    return false;
}

} // namespace

std::string nested_run_command(const RunContext& run)
{
    return shell_quote_if_needed(ExecPath) + " " + getOptString(run.pekwm);
}

std::string shown_name(std::string_view name)
{
    const auto limit = static_cast<std::size_t>(options.filename);
    if (name.size() <= limit)
        return std::string(name);
    return std::string(name.substr(0, utf8_boundary_at_or_before(name, limit - 2))) + "..";
}

// The start folder's listing, and those of its static submenus below it.
void iterateTree(Menu* menu, std::string path, const RunContext& run, const FileSystem& fs)
{
    Walk walk{run, fs, ListedFolders(path)};
    listTree(menu, path, walk, open_directory(path));
}

namespace {

// Lists the folder `opened` (its descriptor, or why it did not open), and
// closes it once its sub-directories are opened from it.
void listTree(Menu* menu, const std::string& path, Walk& walk, const Result<int>& opened)
{
    const RunContext& run = walk.run;
    Scan found = scan(menu, path, opened, walk);
    const int fd = opened ? *opened : -1;
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};
    const std::string& dirman = options.dirman;
    if (!found.failure.empty()) {
        menu->addNothingEntry("Error opening dir", roleIcon(run, IconRole::error), false);
        menu->addNothingEntry(found.failure, "", false);
        if (options.debug)
            say("# Error while opening folder: " + found.failure);
        addTerminalEntry(menu, path, may_enter(-1, path), run);  // one may enter but not read (0711): cd works
        return;
    }
    // One may read but not enter (0644): names listed, but no cd.
    const bool enterable = may_enter(fd, path);
    if (found.dcount + found.fcount + found.odd == 0) {
        menu->addExecEntry("No items, open with " + dirman, dirman, shell_quote(path),
                           roleIcon(run, IconRole::open_folder), true);
        addTerminalEntry(menu, path, enterable, run);
        return;
    }
    countEntries(walk, found.dirs.size() + found.files.size());
    menu->reserveEntries(found.dirs.size() + found.files.size() + 1);
    addSubDirectories(menu, closer.fd, found.dirs, walk);
    if (addFiles(menu, path, found.files, found.fcount, run))
        menu->addExecEntry("Not all files shown, open with " + dirman, dirman, shell_quote(path),
                           roleIcon(run, IconRole::open_folder), true);
    else
        menu->addExecEntry("Open in " + dirman, dirman, shell_quote(path), roleIcon(run, IconRole::open_folder),
                           true);
    addTerminalEntry(menu, path, enterable, run);
}

} // namespace
