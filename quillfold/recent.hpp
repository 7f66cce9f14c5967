// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --recent: the recently used files that GTK programs record, newest first.
#pragma once

class Menu;
struct RunContext;

// Adds an entry a recent file to `menu` (at most the file bound's number,
// each opened with -e), or "No recent files". `run` has a home folder.
void addRecentFiles(Menu* menu, const RunContext& run);

// The label of the places menu's entry that opens the recent files.
extern const char kRecentFilesLabel[];
