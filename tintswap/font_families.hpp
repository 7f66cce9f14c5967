// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The font families installed, as fontconfig lists them.
#pragma once
#include <string>
#include <vector>

#include "result.hpp"

// Each family once, by its first name, sorted as the menus sort names;
// the reason when fontconfig cannot be loaded or listed.
Result<std::vector<std::string>> font_families();
