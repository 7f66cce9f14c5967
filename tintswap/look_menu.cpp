// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "look_menu.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtk_options.hpp"
#include "look_themes.hpp"
#include "menu.hpp"
#include "pekwm_version.hpp"
#include "quote.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

const char kCurrentMark[] = " \xe2\x9c\x93";

namespace {

// tintswap for the same PekWM, as given or as found here.
std::string own_command(PekwmVersion pekwm)
{
    return shell_quote_if_needed(FullExecPath) + pekwm_option_text(!options.pekwm.empty(), pekwm);
}

std::string marked(const std::string& name, bool current)
{
    return current ? name + kCurrentMark : name;
}

// The names GTK 3's settings can hold, as the GTK theme menu keeps them.
std::vector<std::string> names_of(const std::map<std::string, std::string>& themes)
{
    std::vector<std::string> names;
    for (const auto& [name, folder] : themes) {
        if (settings_can_hold(name))
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> names_of(LookKind kind)
{
    return names_of(kind == LookKind::icons ? find_icon_themes() : find_cursor_themes());
}

// One entry a name, each running `command` -s NAME.
void add_picks(Menu* menu, const std::vector<std::string>& names, const std::string& command,
               const std::string& current)
{
    menu->reserveEntries(names.size());
    for (const std::string& name : names)
        menu->addExecEntry(marked(name, name == current), command, "-s " + shell_quote(name), "", false);
}

void add_kind(Menu* menu, LookKind kind, const CurrentLook& look, PekwmVersion pekwm)
{
    const bool icons = kind == LookKind::icons;
    add_picks(menu, names_of(kind), own_command(pekwm) + (icons ? " --icons" : " --cursors"),
              icons ? look.iconTheme : look.cursorTheme);
}

void add_schemes(Menu* menu, Scheme current, PekwmVersion pekwm)
{
    const std::string command = own_command(pekwm);
    const std::pair<Scheme, const char*> choices[] = {
        {Scheme::dark, "Dark"}, {Scheme::light, "Light"}, {Scheme::default_, "The theme's own"}};
    for (const auto& [scheme, label] : choices)
        menu->addExecEntry(marked(label, scheme == current), command, std::string("--scheme=") + scheme_name(scheme),
                           "", false);
}

Result<void> print(Menu& menu, PekwmVersion pekwm)
{
    return menu.printMenu(!options.command, pekwm);
}

} // namespace

Result<void> list_look(PekwmVersion pekwm, std::unique_ptr<Menu>& menu)
{
    const CurrentLook look = current_look();
    menu = std::make_unique<Menu>("Look", "");
    add_kind(menu->makeSubMenu("Icons", ""), LookKind::icons, look, pekwm);
    add_kind(menu->makeSubMenu("Cursors", ""), LookKind::cursors, look, pekwm);
    add_schemes(menu->makeSubMenu("Dark or light", ""), look.scheme, pekwm);
    std::vector<std::string> themes;
    if (find_listed_themes()) {
        for (const auto& [name, folder] : ThemePaths)
            themes.push_back(name);
    }
    add_picks(menu.get(), themes, own_command(pekwm) + " --gtk3", look.gtkTheme);
    return print(*menu, pekwm);
}

Result<void> list_look_kind(LookKind kind, PekwmVersion pekwm, std::unique_ptr<Menu>& menu)
{
    const std::vector<std::string> names = names_of(kind);
    if (options.no_menu)
        return write_bare_names(names);
    const CurrentLook look = current_look();
    menu = std::make_unique<Menu>(kind == LookKind::icons ? "Icons" : "Cursors", "");
    add_kind(menu.get(), kind, look, pekwm);
    return print(*menu, pekwm);
}
