// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The theme menu, whose entries switch to a theme, and the bare list.
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pekwm_version.hpp"
#include "result.hpp"

class Menu;

// The running tintswap, head of every entry's command.
extern std::string FullExecPath;

// One "Exec" entry per theme, running tintswap -s with the theme's name,
// for PekWM `pekwm`; static with `-c`. Nothing at all when no theme is
// installed. The menu is left in `kept`, for the caller to keep; the
// reason when it cannot be written.
Result<void> list_themes(PekwmVersion pekwm, std::unique_ptr<Menu>& kept);
void list_themes(PekwmVersion pekwm, std::ostream& out);

// Fills ThemePaths with the themes of the menu (with --gtk3 those whose
// names GTK 3's settings can hold); false when there are none.
bool find_listed_themes();

// Names one a line, each as list_themes_no_menu writes it; the reason
// when they cannot be written.
Result<void> write_bare_names(const std::vector<std::string>& names);

// The theme names, one per line; a name that holds a newline or another
// control character as the shell's $'...' word for it.
Result<void> list_themes_no_menu();
void list_themes_no_menu(std::ostream& out);
