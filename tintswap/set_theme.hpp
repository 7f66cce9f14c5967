// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The pick of a GTK theme: GTK+ 2.0's (~/.gtkrc-2.0), and with --gtk3 GTK
// 3's and 4's too.
#pragma once
#include <string>

#include "result.hpp"
#include "switch_plan.hpp"

class XRefresh;

// Rewrites ~/.gtkrc-2.0 to include `theme`, keeping the old settings below
// the marker line, then tells running GTK+ 2.0 programs to re-read it.
// With --gtk3 also GTK 3's and 4's settings.ini and the XSETTINGS
// managers that run. One switch at a time; a switch that finds a later
// pick waiting leaves the work to it. Everything is checked before a file
// is replaced. False, with a message on standard error saying what was
// written and what was not, when it fails (switch_pick.hpp).
bool set_theme(std::string theme);

// --debug's words for the pick: "Set theme to: " and the theme.
std::string theme_picked(const SwitchRequest& request);

// The kind's check before the display is opened: a failure when there is
// no such theme or GTK 3's settings cannot hold its name.
Outcome check_theme(const SwitchRequest& request);

// The kind's plan: that of the theme request.pick.
Outcome plan_theme_pick(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);

// The files of a switch to the GTK theme `theme` (~/.gtkrc-2.0), and what
// settings.ini and the managers get (plan.ini, plan.settings); a failure
// when there is no such theme or a file cannot be replaced. With
// request.debug, the steps of the rc file's cleaning are traced in the
// Outcome's words.
Outcome plan_theme(const std::string& theme, const SwitchRequest& request, SwitchPlan& plan);
