// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "theme_menu.hpp"

#include <memory>
#include <unistd.h>

#include "gtk_options.hpp"
#include "menu.hpp"
#include "pekwm_version.hpp"
#include "quote.hpp"
#include "say.hpp"
#include "themes.hpp"

std::string FullExecPath;


// The themes of the menu. GTK 3's settings cannot hold every name: a
// name that --gtk3 -s would refuse is left out of its menu.
bool find_listed_themes()
{
    if (!options.gtk3)
        return find_themes();
    find_gtk3_themes();
    for (auto it = ThemePaths.begin(); it != ThemePaths.end();) {
        if (settings_can_hold(it->first)) {
            ++it;
            continue;
        }
        if (options.debug)
            say("Left out, as GTK 3's settings cannot hold its name: " + it->second);
        it = ThemePaths.erase(it);
    }
    return !ThemePaths.empty();
}

namespace {

// The theme menu, left in `menu`; none when no theme is installed.
Menu* theme_menu(PekwmVersion pekwm, std::unique_ptr<Menu>& menu)
{
    if (!find_listed_themes())
        return nullptr;
    if (options.debug)
        say("Found some themes. Make a menu:");
    menu = std::make_unique<Menu>("GTK+ Themes", "");
    menu->reserveEntries(ThemePaths.size());
    // A pick runs tintswap for the same PekWM, as given or as detected here,
    // and for GTK 3 too when this list is.
    const std::string command = shell_quote_if_needed(FullExecPath) + pekwm_option_text(!options.pekwm.empty(), pekwm) +
                                (options.gtk3 ? " --gtk3" : "");
    for (const auto& [name, dir] : ThemePaths)
        menu->addExecEntry(name, command, "-s " + shell_quote(name), "", false);
    return menu.get();
}

} // namespace

Result<void> list_themes(PekwmVersion pekwm, std::unique_ptr<Menu>& kept)
{
    Menu* menu = theme_menu(pekwm, kept);
    if (menu == nullptr)
        return {};
    return menu->printMenu(!options.command, pekwm);
}

void list_themes(PekwmVersion pekwm, std::ostream& out)
{
    std::unique_ptr<Menu> kept;
    if (Menu* menu = theme_menu(pekwm, kept))
        menu->printMenu(!options.command, pekwm, out);
}

namespace {

bool has_control_character(const std::string& name)
{
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// The name as it is, or, when it holds a newline or another control
// character, as the shell's $'...' word for it: readable on one line, and
// what the shell hands to -s as the name itself.
std::string readable_name(const std::string& name)
{
    if (!has_control_character(name))
        return name;
    static const char hex[] = "0123456789abcdef";
    std::string word = "$'";
    for (unsigned char c : name) {
        switch (c) {
        case '\n': word += "\\n"; break;
        case '\t': word += "\\t"; break;
        case '\\': word += "\\\\"; break;
        case '\'': word += "\\'"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                word += "\\x";
                word += hex[c >> 4];
                word += hex[c & 15];
            } else {
                word += static_cast<char>(c);
            }
        }
    }
    return word + "'";
}

// The names, one a line.
std::string bare_list()
{
    std::string text;
    if (find_listed_themes()) {
        for (const auto& [name, dir] : ThemePaths)
            text += readable_name(name) + '\n';
    }
    return text;
}

} // namespace

Result<void> write_bare_names(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += readable_name(name) + '\n';
    return write_standard_output(text);
}

Result<void> list_themes_no_menu()
{
    return write_standard_output(bare_list());
}

void list_themes_no_menu(std::ostream& out)
{
    out << bare_list() << std::flush;
}
