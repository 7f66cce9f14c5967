// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Switching the rest of the look: the icon theme, the cursor theme, and
// dark or light.
#pragma once
#include <string>

#include "look_menu.hpp"
#include "look_themes.hpp"

// Switches every program that can follow it to the icon or cursor theme
// `name`. Icons: ~/.gtkrc-2.0 (its gtk-icon-theme-name), GTK 3's and 4's
// settings.ini, qt5ct's and qt6ct's configuration where a session uses
// them, then the XSETTINGS managers (Net/IconThemeName) and the running
// GTK+ 2.0 programs. Cursors: the same with gtk-cursor-theme-name and
// Gtk/CursorThemeName, ~/.icons/default/index.theme (Inherits), and the
// display's Xcursor.theme resource. Checked before anything is written,
// one switch at a time, as a GTK theme's. False, with a message, when a
// step fails.
bool set_look_theme(LookKind kind, const std::string& name);

// Switches to dark, light or the theme's default colours (set_scheme.cpp).
bool set_scheme(Scheme scheme);
