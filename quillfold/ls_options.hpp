// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold's command line: the settings, their parser, and the option text
// that hands the same settings to nested menus.
#pragma once
#include <string>

#include "pekwm_version.hpp"
#include "sort_order.hpp"

struct arguments {
    std::string path;
    int max_levels = 1;
    int max_files = 15;
    int filename = 32;
    std::string dirman = "rox";
    std::string execapp = "thunar";
    bool show_hidden = false;
    bool show_temp = false;
    bool make_dynamic = true;
    bool as_command = false;
    std::string folder_icon = "folder.png";
    std::string file_icon = "file.png";
    bool show_icons = false;
    bool debug = false;
    std::string pekwm;  // --pekwm: the PekWM version given, as "0.1".."0.4"; empty: detected
    SortKey sort = SortKey::none;  // --sort
    std::string terminal;          // --terminal: shell text that starts a terminal; empty: no entry
    bool places = false;           // --places: the home folder and the GTK bookmarks, not a DIRECTORY
    std::string title;             // --title: the folder's title instead of its name
    bool type_icons = false;       // --type-icons: each entry's icon by its type
    std::string icon_theme;        // --icon-theme: empty: the user's GTK setting
    int icon_size = 16;            // --icon-size, in pixels
    bool recent = false;           // --recent: the recently used files, not a DIRECTORY
};

extern arguments options;

// Parses the whole command line into `options`; ends the process on
// --help, --usage, --version (status 0) and on usage errors (status 64).
int parse_opt(int argc, char** argv);

// The settings as option text, each option after one blank, for example
// " -l1 -f15 -mrox -ethunar -n32" with the defaults; " --pekwm=V" follows
// when the PekWM version was given or a newer one than 0.1 detected, then
// --sort and --terminal when they are set, and --type-icons with its
// --icon-theme and --icon-size. --places and --title are never handed on.
// `pekwm`: the PekWM that the menu is written for.
std::string getOptString(PekwmVersion pekwm);
