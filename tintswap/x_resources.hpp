// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// What a switch sets on the display itself: its X resources (the
// RESOURCE_MANAGER property of the first screen's root, which xrdb writes
// and every new X program reads), and string properties of the roots.
#pragma once
#include <string>

#include "result.hpp"

class XRefresh;

// Sets the X resource `name` (Xcursor.theme) to `value` in the display's
// resources, as `xrdb -merge` would: every other resource kept. The
// reason when the display refuses it.
Result<void> set_resource(XRefresh& display, const std::string& name, const std::string& value);

// Sets the STRING property `name` (_PEKWM_THEME_VARIANT) on the root of
// every screen.
void set_root_string(XRefresh& display, const std::string& name, const std::string& value);
