// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "look_themes.hpp"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop_settings.hpp"
#include "font_names.hpp"
#include "font_words.hpp"
#include "fspath.hpp"
#include "helpers.hpp"
#include "look_record.hpp"
#include "themes.hpp"
#include "xdg_dirs.hpp"

namespace {

// The [Icon Theme] group of an index.theme, as far as the listing needs
// it: whether it names Directories and is not Hidden. Read up to 64 KiB:
// the group comes first.
bool listed_icon_theme(int dir_fd, const char* name)
{
    const std::string relative = std::string(name) + "/index.theme";
    const int fd = ::openat(dir_fd, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // No fstat for each theme: a folder fails the read, and a FIFO, opened
    // without waiting, reads nothing.
    char buffer[65536];
    const ssize_t size = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (size <= 0)
        return false;
    // One pass: every listing reads every theme's.
    bool directories = false, hidden = false;
    // The callback assigns on each match, so the last of repeated keys counts. An empty
    // Directories is the same as none, and Hidden counts only when it is exactly "true".
    each_key_file_setting(std::string_view(buffer, static_cast<std::size_t>(size)), "Icon Theme",
                          [&](std::string_view key, std::string_view value) {
                              if (key == "Directories")
                                  directories = !value.empty();
                              else if (key == "Hidden")
                                  hidden = value == "true";
                          });
    return directories && !hidden;
}

bool has_cursors(int dir_fd, const char* name)
{
    const std::string relative = std::string(name) + "/cursors";
    struct stat st;
    // With flags 0, fstatat follows links, so a cursors link to a folder passes and a dangling one
    // fails.
    return std::strcmp(name, "default") != 0 && ::fstatat(dir_fd, relative.c_str(), &st, 0) == 0 &&
           S_ISDIR(st.st_mode);
}

// Walks the theme folders in order and keeps the names that `wanted` accepts. The test gets the
// open folder's descriptor and the entry's name, so it can look inside a theme by relative path. A
// folder that cannot be opened is passed over.
std::map<std::string, std::string> find_in_dirs(bool (*wanted)(int, const char*))
{
    std::map<std::string, std::string> found;
    for (const std::string& dir : icon_theme_dirs()) {
        DIR* listing = ::opendir(dir.c_str());
        if (listing == nullptr)
            continue;
        // The descriptor belongs to the listing: closedir closes it, so it must not be closed on
        // its own or used after that.
        const int fd = ::dirfd(listing);
        while (const dirent* entry = ::readdir(listing)) {
            const char* name = entry->d_name;
            // The dot test drops "." and ".." along with hidden folders. Only accepted names are
            // in `found`, so a folder that fails the test in one place does not hide a good theme
            // of the same name in a later one.
            if (name[0] == '.' || found.count(name) != 0)
                continue;
            if (wanted(fd, name))
                found.emplace(name, path_join(dir, name));
        }
        ::closedir(listing);
    }
    return found;
}

} // namespace

std::vector<std::string> icon_theme_dirs()
{
    std::vector<std::string> dirs = {path_join(xdg_data_home(HomePath), "icons"), path_join(HomePath, ".icons")};
    for (const std::string& dir : xdg_data_dirs())
        dirs.push_back(path_join(dir, "icons"));
    return dirs;
}

std::map<std::string, std::string> find_icon_themes()
{
    return find_in_dirs(listed_icon_theme);
}

std::map<std::string, std::string> find_cursor_themes()
{
    return find_in_dirs(has_cursors);
}

namespace {

// Inherits in the [Icon Theme] group of ~/.icons/default/index.theme.
std::string default_cursor_theme()
{
    const std::string inherits = key_file_setting(
        read_regular_file(path_join(HomePath, ".icons/default/index.theme"), 1 << 16), "Icon Theme", "Inherits");
    // Inherits may be a list, of which the first name is taken: "A,B" gives "A". Without a comma
    // find returns npos, and substr keeps the whole text.
    return inherits.substr(0, inherits.find(','));
}

// The words of the rendering in GTK 3's settings.ini: gtk-xft-antialias
// and gtk-xft-rgba, gtk-xft-hinting and gtk-xft-hintstyle, gtk-xft-dpi
// (1024ths); "" where they name none.
void rendering_of_files(const GtkSettingFiles& files, FontLook& fonts)
{
    auto setting = [&files](const char* key) { return files.iniSetting(key); };
    // Antialiasing off wins over any subpixel order, and a known order wins over plain "1". So "1"
    // with "rgb" gives rgb, "1" with "none" gives gray, and with neither setting the field stays
    // as it was.
    const std::string antialias = setting("gtk-xft-antialias"), rgba = setting("gtk-xft-rgba");
    if (antialias == "0")
        fonts.antialias = "none";
    else if (rgba == "rgb" || rgba == "bgr" || rgba == "vrgb" || rgba == "vbgr")
        fonts.antialias = rgba;
    else if (antialias == "1")
        fonts.antialias = "gray";
    // The style is kept without its "hint" prefix, as in "hintslight" to "slight", and only if
    // hinting_word accepts the rest.
    const std::string hinting = setting("gtk-xft-hinting"), style = setting("gtk-xft-hintstyle");
    if (hinting == "0")
        fonts.hinting = "none";
    else if (style.rfind("hint", 0) == 0 && hinting_word(style.substr(4)))
        fonts.hinting = style.substr(4);
    const std::string dpi = setting("gtk-xft-dpi");
    // Digits only: a value such as "-1" is no resolution and leaves the field as it was.
    if (!dpi.empty() && dpi.find_first_not_of("0123456789") == std::string::npos) {
        // Adding 512, half of 1024, rounds to the nearest whole number: 98304 gives 96, and 98900
        // (about 96.6) gives 97, where plain division would give 96.
        const std::string dots = std::to_string((std::atol(dpi.c_str()) + 512) / 1024);
        if (dpi_word(dots))
            fonts.dpi = dots;
    }
}

} // namespace

CurrentLook current_look()
{
    // The files come first and the record is laid over them, so whatever the record lacks still
    // has the settings' value. Without a record the look stays as the files gave it, which is why
    // the result of the read is not needed.
    CurrentLook look = look_of_files();
    read_look_record(look);
    return look;
}

CurrentLook look_of_files()
{
    CurrentLook look;
    const GtkSettingFiles files(HomePath);
    look.gtkTheme = files.setting("gtk-theme-name");
    look.iconTheme = files.setting("gtk-icon-theme-name");
    // Unset, GTK 3 shows its defaults: Adwaita for both.
    if (look.gtkTheme.empty())
        look.gtkTheme = kGtkDefaultTheme;
    if (look.iconTheme.empty())
        look.iconTheme = kGtkDefaultTheme;
    // Three sources in turn, each asked only while the name is still empty: settings.ini, the
    // default cursor theme's Inherits, then the wider lookup that the GTK and icon themes use.
    look.cursorTheme = files.iniSetting("gtk-cursor-theme-name");
    if (look.cursorTheme.empty())
        look.cursorTheme = default_cursor_theme();
    if (look.cursorTheme.empty())
        look.cursorTheme = files.setting("gtk-cursor-theme-name");
    // Both spellings of a boolean are taken; anything else, or no setting, leaves
    // Scheme::default_.
    const std::string dark = files.iniSetting("gtk-application-prefer-dark-theme");
    if (dark == "true" || dark == "1")
        look.scheme = Scheme::dark;
    else if (dark == "false" || dark == "0")
        look.scheme = Scheme::light;
    // The files tell only what is shown, so the pick is taken to be the same. This has to follow
    // the fallback above, or an unset theme would leave the pick empty.
    look.pickedTheme = look.gtkTheme;
    split_font_name(files.setting("gtk-font-name"), look.fonts.family, look.fonts.size);
    rendering_of_files(files, look.fonts);
    return look;
}

const char* scheme_name(Scheme scheme)
{
    // There is no default label, so that a compiler can warn when a new Scheme is not handled
    // here.
    switch (scheme) {
    case Scheme::dark: return "dark";
    case Scheme::light: return "light";
    case Scheme::default_: break;
    }
    return "default";
}

bool parse_scheme(const std::string& word, Scheme& scheme)
{
    // Compares with scheme_name's own words, so reading and writing cannot drift apart. On no
    // match `scheme` is untouched, which read_look_record relies on.
    for (Scheme each : {Scheme::dark, Scheme::light, Scheme::default_}) {
        if (word == scheme_name(each)) {
            scheme = each;
            return true;
        }
    }
    return false;
}
