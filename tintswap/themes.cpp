#include "themes.hpp"

#include <gtk/gtk.h>
#include <iostream>

#include "dirscan.hpp"
#include "fspath.hpp"

ThemeMap ThemePaths;
std::string HomePath;

namespace {

void warn(const std::string& text)
{
    std::cerr << "tintswap: " << text << std::endl;
}

} // namespace

bool is_theme(std::string path)
{
    const std::string gtkrc = path_join(path, "gtk-2.0/gtkrc");
    PathStatus status = path_status(gtkrc);
    if (status.type == PathType::error) {
        warn(describe_error("passing over, cannot examine", gtkrc, status.error));
        return false;
    }
    return status.type != PathType::missing;
}

void iterate_dir(std::string dir)
{
    std::string failure = scan_directory(dir, [&dir](const DirEntry& entry) {
        if (entry.type == EntryType::error) {
            warn(describe_error("passing over, cannot examine", path_join(dir, entry.name), entry.error));
        } else if (entry.type == EntryType::directory) {
            std::string path = path_join(dir, entry.name);
            if (is_theme(path))
                ThemePaths[std::string(entry.name)] = path;
        }
        return true;
    });
    if (!failure.empty())
        warn(failure);
}

std::string system_theme_dir()
{
    gchar* dir = gtk_rc_get_theme_dir();
    std::string text = dir ? dir : "";
    g_free(dir);
    return text;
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
    std::cerr << missing << std::endl;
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
