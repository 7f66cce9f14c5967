// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --recent: the recently used files that GTK programs record, newest first.
#pragma once

class Menu;

// Adds an entry a recent file to `menu` (at most the file bound's number,
// each opened with -e), or "No recent files". False, with a message on
// standard error, when there is no home folder.
bool addRecentFiles(Menu* menu);

// The label of the places menu's entry that opens the recent files.
extern const char kRecentFilesLabel[];
