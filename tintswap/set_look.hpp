// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The picks of an icon theme and of a cursor theme. Icons: ~/.gtkrc-2.0
// (its gtk-icon-theme-name), GTK 3's and 4's settings.ini, qt5ct's and
// qt6ct's configuration where a session uses them, then the XSETTINGS
// managers (Net/IconThemeName) and the running GTK+ 2.0 programs.
// Cursors: the same with gtk-cursor-theme-name and Gtk/CursorThemeName,
// ~/.icons/default/index.theme (Inherits), and the display's
// Xcursor.theme resource.
#pragma once
#include <string>

#include "result.hpp"
#include "switch_plan.hpp"

class XRefresh;

// The kinds' check: a failure when no such theme is installed or GTK 3's
// settings cannot hold its name.
Outcome check_look_theme(const SwitchRequest& request);

// A note when ~/.gtkrc-2.0.mine, included after `setting` in the new
// ~/.gtkrc-2.0 text `rc`, sets it too (its value wins); else "".
std::string users_own_setting_note(const std::string& rc, const std::string& setting, const std::string& what);

// The kinds' plan: the files and settings of the theme request.pick.
Outcome plan_look(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);

// Cursors, once the files are written and the programs told: the
// display's Xcursor.theme resource, and a word on PekWM's own cursors.
Outcome tell_cursors(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);
