// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "gtk_options.hpp"

#include <argp.h>
#include <string>

#include "command_line.hpp"
#include "pekwm_version.hpp"

arguments options;

const char* argp_program_version =
    "tintswap " QF_VERSION "\n"
    "License GPLv2+: GNU GPL version 2 or later; this is free software.";
const char* argp_program_bug_address = "<quillfold-bugs@quillfold.example.org>";

namespace {

const argp_option opts[] = {
    {"command", 'c', nullptr, 0, "Generate a static instead of dynamic menu.", 0},
    {"set", 's', "THEME", 0, "Tell GTK to use the specified theme.", 0},
    {"list", 'l', nullptr, 0, "Generates a menu from all installed themes.", 0},
    {"no-menu", 1, nullptr, 0, "Don't generate a menu just list the themes.", 0},
    {"gtk3", '3', nullptr, 0,
     "GTK 3 and 4 too: list their themes (GTK 3's built-in Adwaita, HighContrast and HighContrastInverse too), and "
     "switch running GTK 3 and 4 programs and their settings.ini.", 0},
    {"look", 4, nullptr, 0,
     "The menu of the whole look: the GTK themes (as --gtk3), and submenus of the icon themes, the cursor themes "
     "and dark or light; the current ones marked.", 0},
    {"icons", 5, nullptr, 0, "Icon themes instead of GTK themes: their menu, or with -s the switch to one.", 0},
    {"cursors", 6, nullptr, 0, "Cursor themes instead of GTK themes: their menu, or with -s the switch to one.", 0},
    {"scheme", 7, "KIND", 0,
     "Switch programs to dark, light or their theme's default colours (libadwaita, GTK 3 and 2, PekWM 0.4, Qt).",
     0},
    {"debug", 2, nullptr, 0, "Generate debug information in cerr.", 0},
    {"pekwm", 3, "VERSION", 0,
     "Write the menu for this PekWM version: 0.1 (for 0.1.18), 0.2, 0.3 or 0.4 (and later). Default: the "
     "PekWM that runs tintswap, as far as it shows.", 0},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

error_t parse_opt(int key, char* arg, argp_state* state)
{
    auto* args = static_cast<arguments*>(state->input);
    switch (key) {
    case 'c': args->command = true; break;
    case 's': args->theme_name = arg; break;
    case 'l': args->list = true; break;
    case 1:
        args->no_menu = true;
        args->list = true;
        break;
    case 2: args->debug = true; break;
    case '3': args->gtk3 = true; break;
    case 3: take_pekwm_option(state, arg, args->pekwm); break;
    case 4:
        args->look = true;
        args->gtk3 = true;
        break;
    case 5: args->icons = true; break;
    case 6: args->cursors = true; break;
    case 7:
        if (std::string(arg) != "dark" && std::string(arg) != "light" && std::string(arg) != "default")
            argp_error(state, "--scheme: '%s' is not dark, light or default", arg);
        args->scheme = arg;
        break;
    case ARGP_KEY_END:
        if (args->icons && args->cursors)
            argp_error(state, "--icons and --cursors: one kind at a time");
        if (args->look && (args->icons || args->cursors || !args->theme_name.empty() || args->no_menu))
            argp_error(state, "--look is a menu of every kind: give it alone (with -c or --pekwm)");
        if (!args->scheme.empty() && (args->icons || args->cursors || args->look || !args->theme_name.empty() ||
                                      args->list))
            argp_error(state, "--scheme switches dark or light alone: give it without -s, -l, --look, --icons or "
                              "--cursors");
        break;
    default: return ARGP_ERR_UNKNOWN;
    }
    return 0;
}

} // namespace

static const struct argp argp = {opts, parse_opt, nullptr, "GTK+-2.0 theme changing menu for PekWM.",
                                 nullptr, nullptr, nullptr};

int parse_opt(int argc, char** argv)
{
    return parse_command_line(&argp, argc, argv, &options);
}

