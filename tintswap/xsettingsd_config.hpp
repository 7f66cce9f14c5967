// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The settings file that a running xsettingsd reads: the one it found when
// it started, since it reads that same file again on SIGHUP.
#pragma once
#include <string>
#include <sys/types.h>

struct XsettingsdFile {
    std::string path;     // "" when none of its places holds a file now
    bool shared = false;  // a file for every user, from XDG_CONFIG_DIRS
};

// Its -c or --config (from the folder it runs in), else the first readable
// one of ~/.xsettingsd, $XDG_CONFIG_HOME/xsettingsd/xsettingsd.conf
// (~/.config) and DIR/xsettingsd/xsettingsd.conf for each DIR of
// $XDG_CONFIG_DIRS (/etc), as its own environment gives them: the one it
// finds when it starts again, and the one it read unless a file before it
// in that order was made after it started.
XsettingsdFile xsettingsd_config(pid_t pid);
