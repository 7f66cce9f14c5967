// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "themes.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "dirscan.hpp"
#include "fspath.hpp"
#include "say.hpp"
#include "xdg_dirs.hpp"
#include "utf8.hpp"

ThemeMap ThemePaths;
std::string HomePath;

namespace {

void warn(const std::string& text)
{
    say("tintswap: " + text);
}

} // namespace

namespace {

// is_theme for `name` in the directory `dir` open as `dir_fd`: its
// gtk-2.0/gtkrc must be a regular file (a pipe there would hang every GTK+
// 2.0 program that reads it).
// Whether `name`/`file` in the directory `dir` (open as `dir_fd`) is a
// regular file, following links (a pipe there would hang every GTK+
// program that reads it).
bool has_regular_file(int dir_fd, const std::string& dir, std::string_view name, std::string_view file)
{
    // Every listing checks every theme: the path is built on the stack.
    char relative[NAME_MAX + 32];
    if (name.size() > NAME_MAX || file.size() + 2 > sizeof relative - NAME_MAX)
        return false;
    std::memcpy(relative, name.data(), name.size());
    relative[name.size()] = '/';
    std::memcpy(relative + name.size() + 1, file.data(), file.size());
    relative[name.size() + 1 + file.size()] = '\0';
    struct stat st;
    if (::fstatat(dir_fd, relative, &st, 0) == 0)
        return S_ISREG(st.st_mode);
    if (errno != ENOENT && errno != ENOTDIR)
        warn(describe_error("passing over, cannot examine", path_join(dir, relative),
                            std::error_code(errno, std::system_category())));
    return false;
}

bool is_theme_in(int dir_fd, const std::string& dir, std::string_view name)
{
    return has_regular_file(dir_fd, dir, name, "gtk-2.0/gtkrc");
}

// A theme for GTK+ 2.0 or for GTK 3 (or 4); most themes have gtk-2.0, so
// asked first.
bool is_any_theme_in(int dir_fd, const std::string& dir, std::string_view name)
{
    return is_theme_in(dir_fd, dir, name) || has_regular_file(dir_fd, dir, name, "gtk-3.0/gtk.css");
}

} // namespace

bool is_theme(std::string path)
{
    return is_theme_in(AT_FDCWD, "", path);
}

namespace {

// The themes directly in `dir`, into ThemePaths: for GTK+ 2.0 a later store
// of a name wins; for GTK 3 the first folder that holds a name keeps it.
void scan_folder(const std::string& dir, bool gtk3)
{
    const Result<bool> read = scan_directory(dir, [&dir, gtk3](const DirEntry& entry) {
        if (entry.type == EntryType::error) {
            warn(describe_error("passing over, cannot examine", path_join(dir, entry.name), entry.error));
        } else if (entry.type == EntryType::directory) {
            if (!gtk3 && is_theme_in(entry.dir_fd, dir, entry.name))
                ThemePaths.insert_or_assign(std::string(entry.name), path_join(dir, entry.name));
            else if (gtk3 && is_any_theme_in(entry.dir_fd, dir, entry.name))
                ThemePaths.try_emplace(std::string(entry.name), path_join(dir, entry.name));
        }
        return true;
    });
    if (!read)
        warn(read.reason());
}

} // namespace

void iterate_dir(std::string dir)
{
    scan_folder(dir, false);
}

// GTK+ 2.0's own rule: $GTK_DATA_PREFIX/share/themes, else under the
// prefix that GTK+ was built with.
std::string system_theme_dir()
{
    const char* prefix = std::getenv("GTK_DATA_PREFIX");
    return path_join(prefix ? prefix : QF_GTK_DATA_PREFIX, "share/themes");
}

namespace {

// Scans `dir` when it is a directory; otherwise says `missing`.
void scan_theme_dir(const std::string& dir, const std::string& missing)
{
    PathStatus status = path_status(dir);
    if (status.type == PathType::directory) {
        iterate_dir(dir);
        return;
    }
    say(missing);
    if (status.type == PathType::error)
        warn(describe_error("cannot examine", dir, status.error));
}

} // namespace

bool find_themes()
{
    const std::string themedir = system_theme_dir();
    scan_theme_dir(themedir, "Couldn't find the system-wide theme dir " + themedir);
    scan_theme_dir(path_join(HomePath, ".themes"), "No ~/.themes found.");
    return !ThemePaths.empty();
}


namespace {

void add_once(std::vector<std::string>& dirs, const std::string& dir)
{
    for (const std::string& known : dirs) {
        if (known == dir)
            return;
    }
    dirs.push_back(dir);
}

} // namespace

std::vector<std::string> gtk3_theme_dirs()
{
    std::vector<std::string> dirs = {path_join(xdg_data_home(HomePath), "themes"), path_join(HomePath, ".themes")};
    for (const std::string& dir : xdg_data_dirs())
        add_once(dirs, path_join(dir, "themes"));
    add_once(dirs, system_theme_dir());
    return dirs;
}

std::string gtk2_theme_dir(const std::string& name)
{
    for (const std::string& dir : gtk3_theme_dirs()) {
        const std::string path = path_join(dir, name);
        if (is_theme(path))
            return path;
    }
    return "";
}

const std::vector<std::string>& gtk3_builtin_themes()
{
    static const std::vector<std::string> themes = {kGtkDefaultTheme, "HighContrast", "HighContrastInverse"};
    return themes;
}

bool is_gtk3_builtin(const std::string& name)
{
    for (const std::string& builtin : gtk3_builtin_themes()) {
        if (builtin == name)
            return true;
    }
    return false;
}

std::string builtin_theme_path(const std::string& name)
{
    return "resource:///org/gtk/libgtk/theme/" + name;
}

bool find_gtk3_themes()
{
    // GTK 3 looks among its resources before any folder.
    for (const std::string& name : gtk3_builtin_themes())
        ThemePaths.insert_or_assign(name, builtin_theme_path(name));
    for (const std::string& dir : gtk3_theme_dirs()) {
        if (path_status(dir).type == PathType::directory)
            scan_folder(dir, true);
    }
    return !ThemePaths.empty();
}

bool settings_can_hold(const std::string& name)
{
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = utf8_char_length(std::string_view(name).substr(at));
        if (length == 0 || static_cast<unsigned char>(name[at]) < 0x20 || name[at] == 0x7f)
            return false;
        at += length;
    }
    return true;
}
