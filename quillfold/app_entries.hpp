// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The entries that open a file with its applications: --apps' one entry a
// file, and the submenu of --open-with.
#pragma once
#include <string>

#include "menu.hpp"
#include "run_context.hpp"

struct DesktopApp;

// The shell text that opens `path` with `app`: each word of app_command
// as a shell word; an application that runs in a terminal after
// --terminal's command and -e (else x-terminal-emulator's, when on PATH).
// "" when it cannot run (Terminal=true with no terminal).
std::string app_shell_command(const DesktopApp& app, const std::string& path);

// With --apps: the entry `label` of the file `path` (its folder's path
// and name), opening it with the default application for its type, else
// with -e.
void addAppFileEntry(Menu* menu, const std::string& label, const std::string& path, const std::string& icon,
                     const RunContext& run);

// --open-with FILE: "Open (NAME)" with the default application, an entry
// for each other application by its Name, then the -e command's.
void addOpenWithEntries(Menu* menu, const std::string& path, const RunContext& run);
