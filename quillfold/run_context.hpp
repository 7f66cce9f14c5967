// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// What a quillfold run finds out before it lists, beside its command line
// (`options`): main builds it once and hands it down, read only.
#pragma once
#include <string>

#include "pekwm_version.hpp"
#include "result.hpp"
#include "sort_order.hpp"

class AppLookup;
class TypeIcons;

struct RunContext {
    PekwmVersion pekwm = PekwmVersion::v0_1;  // the PekWM that the menu is written for
    Collation collation;                      // --sort's reading of names (the C locale's without it)
    // The home folder, or why there is none: found for --places, --recent
    // and --type-icons only.
    Result<std::string> home = std::string();
    TypeIcons* type_icons = nullptr;  // with --type-icons, the icons of this run; else null
    AppLookup* apps = nullptr;        // with --apps, or --open-with of a FILE: the applications; else null
};
