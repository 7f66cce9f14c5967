// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "desktop_settings.hpp"

#include <cstdlib>
#include <vector>

#include "fspath.hpp"
#include "helpers.hpp"
#include "xdg_dirs.hpp"

namespace {

// Reads the user's desktop choices from small text files, anew on each call. The XDG folders come
// from user-dirs.dirs, whose lines are cut and trimmed here and whose quoted values are then
// unescaped. A GTK setting is looked up in settings.ini first, through the key file walker, and in
// .gtkrc-2.0 only when that gives an empty value. In both GTK files a later setting replaces an
// earlier one.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines = split_list(text, '\n');
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        strip_spaces(line);
    }
    return lines;
}

// The text of a "..." value with \" and \\ escapes; false when it is not one.
bool quoted(const std::string& text, std::string& value)
{
    // The size test keeps a lone quote from passing as both the opening and the closing one.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    value.clear();
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // Skips the backslash and takes the next character as it is: "a\"b" gives a"b. A backslash
        // right before the closing quote has nothing to escape and stays in the value.
        if (text[i] == '\\' && i + 2 < text.size())
            ++i;
        value += text[i];
    }
    return true;
}

} // namespace

std::map<std::string, std::string> xdg_user_dirs(const std::string& home)
{
    std::map<std::string, std::string> dirs;
    const std::string file = path_join(xdg_config_home(home), "user-dirs.dirs");
    for (const std::string& line : lines_of(read_regular_file(file, 1 << 16))) {
        const std::size_t equals = line.find('=');
        // Order matters: equals < 8 is tested before equals - 4 is used, and it also keeps the
        // length equals - 8 below from wrapping. In XDG_DESKTOP_DIR=, equals is 15, so the name is
        // the 7 characters from position 4, DESKTOP.
        if (line.empty() || line.front() == '#' || equals == std::string::npos || line.compare(0, 4, "XDG_") != 0 ||
            equals < 8 || line.compare(equals - 4, 4, "_DIR") != 0)
            continue;
        std::string value;
        if (!quoted(line.substr(equals + 1), value))
            continue;
        std::string path;
        if (value.compare(0, 6, "$HOME/") == 0)
            path = path_join(home, value.substr(6));
        else if (value == "$HOME" || value == "$HOME/")
            continue;  // the home folder: none set
        else if (!value.empty() && value.front() == '/')
            path = value;
        else
            continue;
        // Without this, a home folder written with a slash at its end would not compare equal to
        // home below. The size test leaves "/" whole.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path != home)
            dirs[line.substr(4, equals - 8)] = path;
    }
    return dirs;
}

namespace {

// `wanted` = "NAME" in a gtkrc (gtk-icon-theme-name, or the same with
// "_"), the last that stands on a line of its own.
std::string from_gtkrc(const std::string& text, const std::string& wanted)
{
    std::string found;
    // Swapping characters one for one keeps the length, so wanted.size() cuts either spelling off
    // the line.
    std::string underscored = wanted;
    for (char& c : underscored)
        c = c == '-' ? '_' : c;
    for (const std::string& line : lines_of(text)) {
        if (line.compare(0, wanted.size(), wanted) != 0 && line.compare(0, wanted.size(), underscored) != 0)
            continue;
        std::string rest = line.substr(wanted.size());
        strip_spaces(rest);
        // A separator must follow the name. This also drops longer names that only begin with the
        // wanted one.
        if (rest.empty() || (rest.front() != '=' && rest.front() != ':'))
            continue;
        rest.erase(0, 1);
        strip_spaces(rest);
        std::string value;
        // A value without quotes is passed over, and what an earlier line set stays.
        if (quoted(rest, value))
            found = value;
    }
    return found;
}

} // namespace

std::string gtk_icon_theme_setting(const std::string& home)
{
    const std::string key = "gtk-icon-theme-name";
    std::string theme = gtk_setting(home, key);
    for (const std::string& file : gtk_system_settings_files()) {
        if (!theme.empty())
            break;
        theme = key_file_setting(read_regular_file(file, 1 << 20), "Settings", key);
    }
    return theme;
}

std::vector<std::string> gtk_system_settings_files()
{
    // GTK 3 reads them in the other order, each over the one before.
    const char* variable = std::getenv("XDG_CONFIG_DIRS");
    std::vector<std::string> folders = split_list(variable != nullptr && *variable != '\0' ? variable : "/etc/xdg");
    std::vector<std::string> files;
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (folder->front() == '/')
            files.push_back(path_join(*folder, "gtk-3.0/settings.ini"));
    }
    files.push_back("/etc/gtk-3.0/settings.ini");
    files.push_back("/usr/share/gtk-3.0/settings.ini");
    return files;
}

// The views given to visit point into text and are good only as long as it is.
void each_key_file_setting(std::string_view text, std::string_view group,
                           const std::function<void(std::string_view key, std::string_view value)>& visit)
{
    auto trimmed = [](std::string_view piece) {
        const std::size_t first = piece.find_first_not_of(" \t");
        // A piece of blanks only must return here: substr throws on a start of npos.
        if (first == std::string_view::npos)
            return std::string_view();
        return piece.substr(first, piece.find_last_not_of(" \t") + 1 - first);
    };
    bool inGroup = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline ends at the text's end; at then lies past it and the loop
        // stops.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimmed(line);
        if (!line.empty() && line.front() == '[') {
            // The sizes must agree too: "[Settings]" is 10 long, 8 for the name and 2 for the
            // brackets. Any other heading closes the group, and a repeated one opens it again.
            inGroup = line.size() == group.size() + 2 && line.back() == ']' && line.substr(1, group.size()) == group;
            continue;
        }
        // Comment lines get no test of their own: "#name=x" reaches visit with the key "#name",
        // which does not equal "name".
        const std::size_t equals = line.find('=');
        if (inGroup && equals != std::string_view::npos)
            visit(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
}

std::string key_file_setting(std::string_view text, std::string_view group, std::string_view key)
{
    std::string_view found;
    each_key_file_setting(text, group, [&](std::string_view name, std::string_view value) {
        if (name == key)
            found = value;
    });
    // Copied before returning, since found points into text, which gtk_ini_setting passes as a
    // temporary.
    return std::string(found);
}

std::string gtk_ini_setting(const std::string& home, const std::string& key)
{
    return GtkSettingFiles(home).iniSetting(key);
}

std::string gtk_setting(const std::string& home, const std::string& key)
{
    return GtkSettingFiles(home).setting(key);
}

GtkSettingFiles::GtkSettingFiles(const std::string& home)
    : mHome(home), mIni(read_regular_file(path_join(xdg_config_home(home), "gtk-3.0/settings.ini"), 1 << 20))
{
}

std::string GtkSettingFiles::iniSetting(const std::string& key) const
{
    return key_file_setting(mIni, "Settings", key);
}

std::string GtkSettingFiles::setting(const std::string& key) const
{
    const std::string ini = iniSetting(key);
    if (!ini.empty())
        return ini;
    if (!mGtkrc)
        mGtkrc = read_regular_file(path_join(mHome, ".gtkrc-2.0"), 1 << 20);
    return from_gtkrc(*mGtkrc, key);
}
