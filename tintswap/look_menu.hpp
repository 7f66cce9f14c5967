// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The menus of the whole look: --look (the GTK themes, and submenus of the
// icon themes, the cursor themes and dark or light), --icons and
// --cursors; the current choice of each marked in its label.
#pragma once

enum class LookKind { icons, cursors };

// The menu of --look; static with -c. False when it cannot be written.
bool list_look();

// The menu of one kind, or with --no-menu the bare names, one a line.
bool list_look_kind(LookKind kind);

// The mark after the label of the current choice: " ✓".
extern const char kCurrentMark[];
