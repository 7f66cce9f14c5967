// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// tintswap's command line, from one table of the options
// (gtk_options.cpp).
#pragma once
#include <optional>
#include <string>

#include "look_themes.hpp"

struct arguments {
    bool command = false;          // -c: a static menu
    std::string theme_name;        // -s THEME: the theme to switch to
    bool list = false;             // -l, --no-menu: list instead of switching
    bool debug = false;            // --debug
    bool no_menu = false;          // --no-menu: bare theme names
    std::string pekwm;             // --pekwm: the PekWM version given, "0.1".."0.4"; empty: detected
    bool gtk3 = false;             // -3, --gtk3: GTK 3 and 4 themes and programs too
    bool look = false;             // --look: the menu of the whole look (--gtk3 too)
    bool icons = false;            // --icons: icon themes, not GTK themes
    bool cursors = false;          // --cursors: cursor themes
    std::optional<Scheme> scheme;  // --scheme: dark, light or default; none: no scheme to switch to
    bool fonts = false;            // --fonts: font families
    // The font picks, each "" when not given: --font-size (points, as
    // written), --antialias, --hinting and --dpi (a number, or "screen").
    std::string font_size;
    std::string antialias;
    std::string hinting;
    std::string dpi;

    // Whether one of the font picks is given.
    bool font_pick() const { return !font_size.empty() || !antialias.empty() || !hinting.empty() || !dpi.empty(); }
};

extern arguments options;

// Parses the whole command line into `options`; ends the process on
// --help, --usage, --version (status 0) and on usage errors (status 64).
int parse_opt(int argc, char** argv);
