// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The picks of the fonts: the family (--fonts -s, the size kept), the size
// (the family kept), the smoothing, the hinting and the DPI. Each reaches
// the XSETTINGS managers (Gtk/FontName, Xft/*), GTK 3's and 4's
// settings.ini; the family and size ~/.gtkrc-2.0 and qt5ct's and qt6ct's
// general font too; the rendering the display's Xft.* resources and
// tintswap's own file of fontconfig's (fontconfig_file.hpp).
#pragma once
#include "result.hpp"
#include "switch_plan.hpp"

class XRefresh;

// The kinds' check: a family that fontconfig does not list, or that the
// settings cannot hold, is refused.
Outcome check_font_pick(const SwitchRequest& request);

// The kinds' plan: the look's fonts with the pick (plan.fonts), the
// settings and files that hold it.
Outcome plan_font_pick(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);

// Once the files are written and the programs told: the display's X
// resources of the rendering (Xft.antialias...), and where fontconfig
// alone is read.
Outcome tell_font_resources(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);
