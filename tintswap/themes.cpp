#include "themes.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

// is_theme for `name` in the directory `dir` open as `dir_fd`: its
// gtk-2.0/gtkrc must be a regular file (a pipe there would hang every GTK+
// 2.0 program that reads it).
bool is_theme_in(int dir_fd, const std::string& dir, std::string_view name)
{
    // Every listing checks every theme: the path is built on the stack.
    static constexpr std::string_view kGtkrc = "/gtk-2.0/gtkrc";
    char relative[NAME_MAX + kGtkrc.size() + 2];
    if (name.size() > NAME_MAX)
        return false;
    std::memcpy(relative, name.data(), name.size());
    std::memcpy(relative + name.size(), kGtkrc.data(), kGtkrc.size() + 1);
    struct stat st;
    if (::fstatat(dir_fd, relative, &st, 0) == 0)
        return S_ISREG(st.st_mode);
    if (errno != ENOENT && errno != ENOTDIR)
        warn(describe_error("passing over, cannot examine", path_join(dir, relative),
                            std::error_code(errno, std::system_category())));
    return false;
}

} // namespace

bool is_theme(std::string path)
{
    return is_theme_in(AT_FDCWD, "", path);
}

void iterate_dir(std::string dir)
{
    std::string failure = scan_directory(dir, [&dir](const DirEntry& entry) {
        if (entry.type == EntryType::error) {
            warn(describe_error("passing over, cannot examine", path_join(dir, entry.name), entry.error));
        } else if (entry.type == EntryType::directory && is_theme_in(entry.dir_fd, dir, entry.name)) {
            ThemePaths.insert_or_assign(std::string(entry.name), path_join(dir, entry.name));
        }
        return true;
    });
    if (!failure.empty())
        warn(failure);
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
