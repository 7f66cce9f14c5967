// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The look as the user picked it, kept by tintswap in a file of its own
// ($XDG_STATE_HOME/tintswap/look, ~/.local/state/tintswap/look): written
// when a pick starts, before any other file, so that a pick that fails or
// is killed half-way leaves its intent for the menus and the next pick.
#pragma once
#include <string>

#include "look_themes.hpp"
#include "result.hpp"

// The record's path.
std::string look_record_path();

// The record as it stands; false when there is none (an untouched home,
// or one that other tools set up), the look left as given then.
bool read_look_record(CurrentLook& look);

// Replaces the record with `look` (a new file renamed over the old one);
// the reason, naming the file, when it cannot be written.
Result<void> write_look_record(const CurrentLook& look);

// The theme a dark variant belongs to (Plain for Plain-dark or
// Plain-Dark), when `installed` says it is there; else `theme` itself.
std::string base_theme(const std::string& theme, bool (*installed)(const std::string& name));

// The dark variant of `theme` that `installed` finds (NAME-dark,
// NAME-Dark); "" when there is none.
std::string dark_variant(const std::string& theme, bool (*installed)(const std::string& name));
