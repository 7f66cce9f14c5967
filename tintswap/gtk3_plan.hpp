// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The GTK 3 and 4 part of a switch of any kind: their settings.ini files,
// and the running XSETTINGS managers, which switch the running GTK 3 and 4
// programs at once.
#pragma once
#include "result.hpp"
#include "switch_plan.hpp"

class XRefresh;

// The settings.ini files of the plan (plan.ini), and the managers of every
// screen with their files (plan.settings); a failure when one cannot be
// read or a manager cannot be told. With --debug, each manager is named.
Outcome plan_gtk3(const SwitchRequest& request, XRefresh& display, SwitchPlan& plan);
