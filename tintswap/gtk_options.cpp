// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "gtk_options.hpp"

#include <argp.h>
#include <string>

#include "command_line.hpp"
#include "option_table.hpp"
#include "pekwm_version.hpp"

arguments options;

const char* argp_program_version =
    "tintswap " QF_VERSION "\n"
    "License GPLv2+: GNU GPL version 2 or later; this is free software.";
const char* argp_program_bug_address = "<quillfold-bugs@quillfold.example.org>";

namespace {

struct OptionRow {
    const char* name;  // the long name
    int key;           // the short letter, or a LongKey
    const char* arg;   // the argument's name; nullptr: none
    const char* help;  // as --help shows it
    bool arguments::*sets;     // the setting the option turns on; nullptr: none
    bool arguments::*implies;  // another one it turns on; nullptr: none
    // How the argument is read into the settings; nullptr: no argument.
    void (*read)(const char* arg, argp_state* state, arguments& args);
};

// The keys of the options that have no short letter.
enum class LongKey : int { no_menu = 1, debug, pekwm, look, icons, cursors, scheme };

constexpr int key(LongKey longKey)
{
    return static_cast<int>(longKey);
}

void read_theme_name(const char* arg, argp_state*, arguments& args)
{
    args.theme_name = arg;
}

void read_pekwm(const char* arg, argp_state* state, arguments& args)
{
    take_pekwm_option(state, arg, args.pekwm);
}

void read_scheme(const char* arg, argp_state* state, arguments& args)
{
    Scheme scheme = Scheme::default_;
    if (!parse_scheme(arg, scheme))
        argp_error(state, "--scheme: '%s' is not dark, light or default", arg);
    args.scheme = scheme;
}

// Each option once: its names, help, and what it sets. argp sorts --help
// and --usage by name; this order is the one getopt names ambiguous
// abbreviations in. Every setting is off (or empty) by default.
constexpr OptionRow kOptions[] = {
    {"command", 'c', nullptr, "Generate a static instead of dynamic menu.", &arguments::command, nullptr, nullptr},
    {"set", 's', "THEME", "Tell GTK to use the specified theme.", nullptr, nullptr, read_theme_name},
    {"list", 'l', nullptr, "Generates a menu from all installed themes.", &arguments::list, nullptr, nullptr},
    {"no-menu", key(LongKey::no_menu), nullptr, "Don't generate a menu just list the themes.", &arguments::no_menu,
     &arguments::list, nullptr},
    {"gtk3", '3', nullptr,
     "GTK 3 and 4 too: list their themes (GTK 3's built-in Adwaita, HighContrast and HighContrastInverse too), and "
     "switch running GTK 3 and 4 programs and their settings.ini.",
     &arguments::gtk3, nullptr, nullptr},
    {"look", key(LongKey::look), nullptr,
     "The menu of the whole look: the GTK themes (as --gtk3), and submenus of the icon themes, the cursor themes "
     "and dark or light; the current ones marked.",
     &arguments::look, &arguments::gtk3, nullptr},
    {"icons", key(LongKey::icons), nullptr,
     "Icon themes instead of GTK themes: their menu, or with -s the switch to one.", &arguments::icons, nullptr,
     nullptr},
    {"cursors", key(LongKey::cursors), nullptr,
     "Cursor themes instead of GTK themes: their menu, or with -s the switch to one.", &arguments::cursors, nullptr,
     nullptr},
    {"scheme", key(LongKey::scheme), "KIND",
     "Switch programs to dark, light or their theme's default colours (libadwaita, GTK 3 and 2, PekWM 0.4, Qt).",
     nullptr, nullptr, read_scheme},
    {"debug", key(LongKey::debug), nullptr, "Generate debug information in cerr.", &arguments::debug, nullptr,
     nullptr},
    {"pekwm", key(LongKey::pekwm), "VERSION",
     "Write the menu for this PekWM version: 0.1 (for 0.1.18), 0.2, 0.3 or 0.4 (and later). Default: the "
     "PekWM that runs tintswap, as far as it shows.",
     nullptr, nullptr, read_pekwm},
};

// Whether a row reads an argument exactly when it names one, and sets
// something.
constexpr bool rows_read_well()
{
    for (const OptionRow& row : kOptions)
        if ((row.arg == nullptr) == (row.read != nullptr) || (row.sets == nullptr && row.read == nullptr))
            return false;
    return true;
}

static_assert(keys_and_names_unique(kOptions), "two options with one key or one name");
static_assert(rows_read_well(), "an option that reads no argument it names, or sets nothing");

constexpr auto kArgpOptions = argp_options(kOptions);

error_t parse_option(int key, char* arg, argp_state* state)
{
    auto* args = static_cast<arguments*>(state->input);
    if (const OptionRow* row = option_row(kOptions, key)) {
        if (row->sets != nullptr)
            args->*row->sets = true;
        if (row->implies != nullptr)
            args->*row->implies = true;
        if (row->read != nullptr)
            row->read(arg, state, *args);
        return 0;
    }
    switch (key) {
    case ARGP_KEY_END:
        if (args->icons && args->cursors)
            argp_error(state, "--icons and --cursors: one kind at a time");
        if (args->look && (args->icons || args->cursors || !args->theme_name.empty() || args->no_menu))
            argp_error(state, "--look is a menu of every kind: give it alone (with -c or --pekwm)");
        if (args->scheme && (args->icons || args->cursors || args->look || !args->theme_name.empty() || args->list))
            argp_error(state, "--scheme switches dark or light alone: give it without -s, -l, --look, --icons or "
                              "--cursors");
        break;
    default: return ARGP_ERR_UNKNOWN;
    }
    return 0;
}

} // namespace

static const struct argp argp = {kArgpOptions.data(), parse_option, nullptr, "GTK+-2.0 theme changing menu for PekWM.",
                                 nullptr, nullptr, nullptr};

int parse_opt(int argc, char** argv)
{
    return parse_command_line(&argp, argc, argv, &options);
}

