// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "look_menu.hpp"

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "font_families.hpp"
#include "font_look.hpp"
#include "gtk_options.hpp"
#include "look_themes.hpp"
#include "menu.hpp"
#include "pekwm_version.hpp"
#include "quote.hpp"
#include "theme_menu.hpp"
#include "themes.hpp"

// Builds the menus that show the current look and switch parts of it. An entry for a choice runs
// tintswap again with the option for that choice, and the one that matches what current_look found
// carries this mark. list_look joins all kinds in one menu, while list_look_kind and list_fonts
// write one kind, as a menu or as bare names. The Menu is handed to the caller's unique_ptr and
// stays unset when bare names are written. The command line must be parsed and FullExecPath set
// before any of them runs.
const char kCurrentMark[] = " \xe2\x9c\x93";

namespace {

// tintswap for the same PekWM, as given or as found here.
std::string own_command(PekwmVersion pekwm)
{
    // `pekwm` holds a version whether or not the user gave one, so the flag passes on which case
    // it is.
    return shell_quote_if_needed(FullExecPath) + pekwm_option_text(!options.pekwm.empty(), pekwm);
}

// Only for labels. The commands are built from the plain name, or the mark would end up in the
// argument of -s.
std::string marked(const std::string& name, bool current)
{
    return current ? name + kCurrentMark : name;
}

// The names GTK 3's settings can hold, as the GTK theme menu keeps them.
std::vector<std::string> names_of(const std::map<std::string, std::string>& themes)
{
    std::vector<std::string> names;
    // The map yields each name once and in sorted order, which becomes the order of the menu.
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
    // The name is quoted for the shell, so one with blanks or quotes stays a single argument. When
    // `current` matches none of the names, no entry is marked.
    for (const std::string& name : names)
        menu->addExecEntry(marked(name, name == current), command, "-s " + shell_quote(name), "", false);
}

void add_kind(Menu* menu, LookKind kind, const CurrentLook& look, PekwmVersion pekwm)
{
    const bool icons = kind == LookKind::icons;
    // With what add_picks appends, an entry runs `tintswap --icons -s NAME`; the -s is what makes
    // main switch instead of listing the icon themes again.
    add_picks(menu, names_of(kind), own_command(pekwm) + (icons ? " --icons" : " --cursors"),
              icons ? look.iconTheme : look.cursorTheme);
}

void add_schemes(Menu* menu, Scheme current, PekwmVersion pekwm)
{
    const std::string command = own_command(pekwm);
    // The labels are for the reader; the command carries scheme_name's word, which has to be one
    // that --scheme accepts.
    const std::pair<Scheme, const char*> choices[] = {
        {Scheme::dark, "Dark"}, {Scheme::light, "Light"}, {Scheme::default_, "The theme's own"}};
    for (const auto& [scheme, label] : choices)
        menu->addExecEntry(marked(label, scheme == current), command, std::string("--scheme=") + scheme_name(scheme),
                           "", false);
}

// A fixed choice of a font setting: its label and the option's word.
struct FontChoice {
    const char* label;
    // Has two uses: it is sent as the option's argument, so the option's reader must accept it,
    // and it is compared with the current setting to place the mark.
    const char* word;
};

// One entry a choice, each running --`option`=WORD; the one whose word is
// `current` marked.
void add_font_choices(Menu* menu, const char* option, const FontChoice* choices, size_t count,
                      const std::string& current, PekwmVersion pekwm)
{
    const std::string command = own_command(pekwm);
    // The comparison is with the word, not the label: a current "slight" marks "Slight". An empty
    // current value marks nothing.
    for (size_t i = 0; i < count; ++i)
        menu->addExecEntry(marked(choices[i].label, current == choices[i].word), command,
                           std::string("--") + option + "=" + choices[i].word, "", false);
}

// The same number of points or dots, written either way: "10" and "10.0".
bool same_number(const std::string& a, const std::string& b)
{
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    // An end pointer at the terminating null means that the whole text was a number: "10" and
    // "10.0" match, while "10pt" stops at the "p" and does not. The tests for empty are needed
    // because strtod reads "" as 0 and leaves its end pointer on the null too.
    return !a.empty() && !b.empty() && *endA == '\0' && *endB == '\0' && x == y;
}

// Fixed numbers, each running --`option`=N, the current one marked.
void add_font_numbers(Menu* menu, const char* option, const std::vector<const char*>& numbers,
                      const std::string& current, PekwmVersion pekwm)
{
    const std::string command = own_command(pekwm);
    for (const char* number : numbers)
        menu->addExecEntry(marked(number, same_number(number, current)), command,
                           std::string("--") + option + "=" + number, "", false);
}

// The Fonts submenu: the families as a menu of their own, which the look
// menu does not read (a submenu whose one entry PekWM replaces with what
// --fonts prints when it opens), and the fixed choices of each setting.
void add_fonts(Menu* menu, const FontLook& fonts, PekwmVersion pekwm)
{
    menu->makeSubMenu(fonts.family.empty() ? "Family" : "Family: " + fonts.family, "")
        ->addDynamicEntry("", own_command(pekwm) + " --fonts", "", "", false);
    // A current size that is not in this list, such as 10.5, leaves the submenu without a mark.
    add_font_numbers(menu->makeSubMenu("Size", ""), "font-size",
                     {"8", "9", "10", "11", "12", "13", "14", "15", "16", "18", "20", "24"}, fonts.size, pekwm);
    // The words are those that read_antialias accepts. std::size counts the rows, so a new one
    // needs no other change here.
    static const FontChoice smoothing[] = {
        {"Greyscale", "gray"},
        {"Subpixel RGB", "rgb"},
        {"Subpixel BGR", "bgr"},
        {"Subpixel vertical RGB", "vrgb"},
        {"Subpixel vertical BGR", "vbgr"},
        {"None", "none"}};
    add_font_choices(menu->makeSubMenu("Smoothing", ""), "antialias", smoothing, std::size(smoothing),
                     fonts.antialias, pekwm);
    static const FontChoice hinting[] = {{"None", "none"}, {"Slight", "slight"}, {"Medium", "medium"}, {"Full", "full"}};
    add_font_choices(menu->makeSubMenu("Hinting", ""), "hinting", hinting, std::size(hinting), fonts.hinting, pekwm);
    Menu* dpi = menu->makeSubMenu("DPI", "");
    add_font_numbers(dpi, "dpi", {"96", "120", "144", "192"}, fonts.dpi, pekwm);
    // Added apart from the numbers because its argument is a word; it never carries a mark.
    dpi->addExecEntry("The screen's own", own_command(pekwm), "--dpi=screen", "", false);
}

Result<void> print(Menu& menu, PekwmVersion pekwm)
{
    // -c asks for a static menu, so the flag is turned round: printMenu is told true for a dynamic
    // one.
    return menu.printMenu(!options.command, pekwm);
}

} // namespace

Result<void> list_look(PekwmVersion pekwm, std::unique_ptr<Menu>& menu)
{
    // Read once, so that all the submenus mark their entries from the same state.
    const CurrentLook look = current_look();
    menu = std::make_unique<Menu>("Look", "");
    add_kind(menu->makeSubMenu("Icons", ""), LookKind::icons, look, pekwm);
    add_kind(menu->makeSubMenu("Cursors", ""), LookKind::cursors, look, pekwm);
    add_schemes(menu->makeSubMenu("Dark or light", ""), look.scheme, pekwm);
    add_fonts(menu->makeSubMenu("Fonts", ""), look.fonts, pekwm);
    std::vector<std::string> themes;
    // Fills ThemePaths, which is read just below. When it fails, the menu is still written, with
    // its submenus and no theme entries.
    if (find_listed_themes()) {
        for (const auto& [name, folder] : ThemePaths)
            themes.push_back(name);
    }
    // --look lists GTK 3 and 4 themes too, so its entries need --gtk3 for the switch to reach
    // those programs.
    add_picks(menu.get(), themes, own_command(pekwm) + " --gtk3", look.gtkTheme);
    return print(*menu, pekwm);
}

Result<void> list_look_kind(LookKind kind, PekwmVersion pekwm, std::unique_ptr<Menu>& menu)
{
    const std::vector<std::string> names = names_of(kind);
    // Bare names carry no mark, so this returns before the current look is read, and `menu` stays
    // as the caller passed it.
    if (options.no_menu)
        return write_bare_names(names);
    const CurrentLook look = current_look();
    menu = std::make_unique<Menu>(kind == LookKind::icons ? "Icons" : "Cursors", "");
    add_kind(menu.get(), kind, look, pekwm);
    return print(*menu, pekwm);
}

Result<void> list_fonts(PekwmVersion pekwm, std::unique_ptr<Menu>& menu)
{
    const Result<std::vector<std::string>> found = font_families();
    // main puts just "tintswap: " in front of this function's reasons, so each failure here has to
    // say by itself what went wrong.
    if (!found)
        return Result<void>::failure("cannot list the font families: " + found.reason());
    std::vector<std::string> families;
    for (const std::string& family : *found) {
        // The same filter as for theme names: a family that the settings cannot hold is not
        // offered, in the menu or in the bare list.
        if (settings_can_hold(family))
            families.push_back(family);
    }
    // The lambda is called on the spot, and only without --no-menu, so neither the menu nor the
    // current look is made for a bare list. Both branches give a Result<void>, checked once below.
    const Result<void> written = options.no_menu ? write_bare_names(families) : [&] {
        menu = std::make_unique<Menu>("Fonts", "");
        add_picks(menu.get(), families, own_command(pekwm) + " --fonts", current_look().fonts.family);
        return print(*menu, pekwm);
    }();
    if (!written)
        return Result<void>::failure(std::string("cannot write the ") + (options.no_menu ? "list" : "menu") + ": " +
                                     written.reason());
    return written;
}
