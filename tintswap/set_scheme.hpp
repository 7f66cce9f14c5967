// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The pick of dark, light or the theme's default colours, for each kind of
// program that can follow it (set_scheme.cpp says how each does).
#pragma once
#include "result.hpp"
#include "switch_plan.hpp"

class XRefresh;

// The kind's plan for request.pick (dark, light or default): the GTK
// theme's variant where the managers can be told one, settings.ini's
// gtk-application-prefer-dark-theme, qt5ct's and qt6ct's palette; what it
// cannot reach in plan.unreached, and its last words in plan.closing.
Outcome plan_scheme(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);

// Once the files are written and the programs told: libadwaita's colour
// scheme (GSettings); a failure when gsettings could not set it.
Outcome tell_libadwaita(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);

// Then PekWM 0.4's theme variant, and what the switch did not reach.
Outcome tell_pekwm_variant(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);
