// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "look_record.hpp"

#include <sys/stat.h>
#include <utility>

#include "desktop_settings.hpp"
#include "fspath.hpp"
#include "gtk3_settings.hpp"
#include "helpers.hpp"
#include "rc_file.hpp"
#include "themes.hpp"
#include "xdg_dirs.hpp"

namespace {

// Keeps the user's look as one key file group, read over what the settings files say and rewritten
// whole at each pick. Reading lets only values the record holds replace the caller's, so a partial
// record still yields a full look. Writing leaves out what is empty, and the shown theme where it
// equals the picked one, which reading then restores. The two functions at the end go between a
// theme and its dark variant by name, asking the caller's test whether the result is installed.
const char kGroup[] = "Look";

bool ends_with(const std::string& text, const std::string& tail)
{
    // The size test comes first: the subtraction is unsigned and would wrap round for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// `value` where the record holds one.
void take(const std::string& text, const char* key, std::string& value)
{
    std::string held = key_file_setting(text, kGroup, key);
    if (!held.empty())
        value = std::move(held);
}

// The record's keys of the fonts.
const std::pair<const char*, std::string FontLook::*> kFontKeys[] = {{"font-family", &FontLook::family},
                                                                     {"font-size", &FontLook::size},
                                                                     {"font-antialias", &FontLook::antialias},
                                                                     {"font-hinting", &FontLook::hinting},
                                                                     {"font-dpi", &FontLook::dpi}};

} // namespace

std::string look_record_path()
{
    return path_join(path_join(xdg_dir("XDG_STATE_HOME", path_join(HomePath, ".local/state")), "tintswap"), "look");
}

bool read_look_record(CurrentLook& look)
{
    const std::string text = read_regular_file(look_record_path(), 1 << 16);
    if (text.empty())
        return false;
    take(text, "gtk-theme", look.pickedTheme);
    look.gtkTheme = look.pickedTheme;  // unless the record says another shows
    take(text, "shown-gtk-theme", look.gtkTheme);
    take(text, "icon-theme", look.iconTheme);
    take(text, "cursor-theme", look.cursorTheme);
    // A missing or unknown word leaves look.scheme as the caller set it, since parse_scheme
    // assigns on a match alone.
    parse_scheme(key_file_setting(text, kGroup, "scheme"), look.scheme);
    for (const auto& [key, member] : kFontKeys)
        take(text, key, look.fonts.*member);
    return true;
}

Result<void> write_look_record(const CurrentLook& look)
{
    const std::string path = look_record_path();
    // Makes each parent folder in turn, from just past the leading slash; the part after the last
    // slash is the file and is not made. The results are ignored because mkdir also fails for a
    // folder that exists.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    std::string text = std::string("[") + kGroup + "]\n";
    const std::pair<const char*, const std::string*> values[] = {{"gtk-theme", &look.pickedTheme},
                                                                 {"shown-gtk-theme", &look.gtkTheme},
                                                                 {"icon-theme", &look.iconTheme},
                                                                 {"cursor-theme", &look.cursorTheme}};
    for (const auto& [key, value] : values) {
        // The pointer tells which entry is the shown theme. Picked Plain and shown Plain-dark
        // writes both lines; Plain for both writes gtk-theme alone.
        if (!value->empty() && (value != &look.gtkTheme || *value != look.pickedTheme))
            text += std::string(key) + "=" + key_file_value(*value) + "\n";
    }
    // Written even for "default", so that a recorded default overrides a dark or light that the
    // settings files name.
    text += std::string("scheme=") + scheme_name(look.scheme) + "\n";
    for (const auto& [key, member] : kFontKeys) {
        if (!(look.fonts.*member).empty())
            text += std::string(key) + "=" + key_file_value(look.fonts.*member) + "\n";
    }
    return replace_file(path, text);
}

std::string base_theme(const std::string& theme, bool (*installed)(const std::string& name))
{
    for (const char* suffix : {"-dark", "-Dark"}) {
        if (ends_with(theme, suffix)) {
            // Both suffixes are 5 characters long. A theme called just "-dark" would leave an
            // empty base, and is returned whole.
            const std::string base = theme.substr(0, theme.size() - 5);
            return !base.empty() && installed(base) ? base : theme;
        }
    }
    return theme;
}

std::string dark_variant(const std::string& theme, bool (*installed)(const std::string& name))
{
    // A theme that is dark by name gets no second suffix: Plain-dark gives "", not
    // Plain-dark-dark.
    if (theme.empty() || ends_with(theme, "-dark") || ends_with(theme, "-Dark"))
        return "";
    for (const char* suffix : {"-dark", "-Dark"}) {
        if (installed(theme + suffix))
            return theme + suffix;
    }
    return "";
}
