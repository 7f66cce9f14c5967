// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// What the X server says of the XSETTINGS managers: the owner of each
// screen's selection, the process behind a window, and what it publishes.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

class XRefresh;

// The window that owns the screen's _XSETTINGS_Sn selection: that of its
// XSETTINGS manager; 0 when none runs.
unsigned long settings_owner(XRefresh& display, int screen);

// The process that made `window`, as the X server knows it (the X-Resource
// extension, for clients on this machine), else as the window's
// _NET_WM_PID says when its WM_CLIENT_MACHINE is this host; 0 when neither
// tells.
pid_t window_pid(XRefresh& display, unsigned long window);

// The windows among the root's children, other than `owner`, that still
// carry XSETTINGS data: managers that gave the selection up, or never got
// it, and still run.
std::vector<unsigned long> other_settings_windows(XRefresh& display, int screen, unsigned long owner);

// Net/ThemeName in the XSETTINGS data of `window`, and whether it has one.
bool published_theme(XRefresh& display, unsigned long window, std::string& name);
// The same for any string setting (Net/IconThemeName...); with `integer`,
// for an integer setting (Xft/DPI), its number in decimal.
bool published_string(XRefresh& display, unsigned long window, const std::string& setting, std::string& value,
                      bool integer = false);

// Waits (up to `seconds`) until the manager that owns the screen's
// selection publishes the string setting `setting` (Net/ThemeName...) as
// `name` (with `integer`, the integer setting as that number): true then. False when it does not by then, or sooner when the
// selection changes hands or `alive` says the manager is gone. Wakes the
// manager first (XRefresh::wake).
bool published(XRefresh& display, int screen, const std::string& setting, const std::string& name, double seconds,
               bool (*alive)(pid_t), pid_t pid, bool integer = false);
