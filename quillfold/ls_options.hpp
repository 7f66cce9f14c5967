// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold's command line: the settings, their parser, and the option text
// that hands the same settings to nested menus, all from one table of the
// options (ls_options.cpp).
#pragma once
#include <cstddef>
#include <string>

#include "pekwm_version.hpp"
#include "sort_order.hpp"

// The settings of a run; each option's default is in its row of the table.
struct arguments {
    arguments();  // every setting at its default

    std::string path;
    int max_levels;            // -l, --levels
    int max_files;             // -f, --files
    int filename;              // -n, --length
    std::string dirman;        // -m, --fman
    std::string execapp;       // -e, --exec
    bool show_hidden;          // -h, --hidden
    bool show_temp;            // -t, --temp
    bool make_dynamic;         // -d, --no-dynamic: false
    bool as_command;           // -c, --as-command
    std::string folder_icon;   // --folder-icon
    std::string file_icon;     // --file-icon
    bool show_icons;           // -i, --use-icons
    bool debug;                // --debug
    std::string pekwm;         // --pekwm: the PekWM version given, as "0.1".."0.4"; empty: detected
    SortKey sort;              // --sort
    std::string terminal;      // --terminal: shell text that starts a terminal; empty: no entry
    bool places;               // --places: the home folder and the GTK bookmarks, not a DIRECTORY
    std::string title;         // --title: the folder's title instead of its name
    bool type_icons;           // --type-icons: each entry's icon by its type
    std::string icon_theme;    // --icon-theme: empty: the user's GTK setting
    int icon_size;             // --icon-size, in pixels
    bool recent;               // --recent: the recently used files, not a DIRECTORY
    bool apps;                 // --apps: each file opens with the default application for its type
    bool open_with;            // --open-with: each file a submenu of its applications; a FILE: its submenu
};

extern arguments options;

// Parses the whole command line into `options`; ends the process on
// --help, --usage, --version (status 0) and on usage errors (status 64).
int parse_opt(int argc, char** argv);

// The long name of the option in row `row` of the table, for the tests
// that go over every option; nullptr past the last row.
const char* option_name(std::size_t row);

// The settings as option text, each option after one blank, for example
// " -l1 -f15 -mrox -ethunar -n32" with the defaults; " --pekwm=V" follows
// when the PekWM version was given or a newer one than 0.1 detected, then
// --sort and --terminal when they are set, and --type-icons with its
// --icon-theme and --icon-size, then --apps and --open-with. --places and --title are never handed on.
// `pekwm`: the PekWM that the menu is written for.
std::string getOptString(PekwmVersion pekwm);
