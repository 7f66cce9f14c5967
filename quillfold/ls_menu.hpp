// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The walk of one directory into a menu.
#pragma once
#include <string>
#include <string_view>

#include "dirscan.hpp"
#include "menu.hpp"
#include "run_context.hpp"

// A name as the menu shows it: longer than `filename` bytes (both taken as
// unsigned), its first `filename` - 2 bytes, cut where a UTF-8 character
// begins, and "..".
std::string shown_name(std::string_view name);

// The running executable, head of every nested dynamic command.
extern std::string ExecPath;

// The command of a nested dynamic entry, with the settings of the run
// `run`; the folder's path follows it.
std::string nested_run_command(const RunContext& run);

// Fills `menu` with the listing of the directory `path`: static submenus
// while the level bound allows (but never twice for one folder, nor for
// the start folder or a real ancestor of it, whatever links lead there),
// nested dynamic entries below it, an entry per shown file, and one top
// entry that opens the directory, for the run `run`. Problems become
// entries; nothing here ends the process.
void iterateTree(Menu* menu, std::string path, const RunContext& run, const FileSystem& fs = RealFileSystem);
