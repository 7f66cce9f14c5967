// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The menus of the whole look: --look (the GTK themes, and submenus of the
// icon themes, the cursor themes, dark or light and the fonts), --icons,
// --cursors and --fonts; the current choice of each marked in its label.
#pragma once
#include <memory>

#include "pekwm_version.hpp"
#include "result.hpp"

class Menu;

enum class LookKind { icons, cursors };

// The menu of --look for PekWM `pekwm`; static with -c. The reason when
// it cannot be written. The menu is left in `menu`, for the caller to keep.
Result<void> list_look(PekwmVersion pekwm, std::unique_ptr<Menu>& menu);

// The menu of one kind, or with --no-menu the bare names, one a line; the
// menu left in `menu` as list_look leaves it.
Result<void> list_look_kind(LookKind kind, PekwmVersion pekwm, std::unique_ptr<Menu>& menu);

// The menu of --fonts, the installed font families (fontconfig's), each
// entry picking one; or with --no-menu their bare names, one a line. The
// reason, a whole sentence ("cannot list the font families: ..."), when
// they cannot be listed or written; the menu left in `menu`.
Result<void> list_fonts(PekwmVersion pekwm, std::unique_ptr<Menu>& menu);

// The mark after the label of the current choice: " ✓".
extern const char kCurrentMark[];
