// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The PekWM releases that the real-PekWM tests run: Debian's 0.1.18 and the
// releases that the test set-up built from their sources.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "pekwm_version.hpp"

struct PekwmBuild {
    std::string version;  // "0.1.18", "0.2.1", ...
    std::string pekwm;    // the program to start
    std::string cfg;      // its pekwm_cfg, which prints how it reads a file; "" when it has none
};

// The releases the tests are written for: Debian's 0.1.18, the releases
// and snapshots of the PekWM sources folder (the 0.4 branch, master, and
// master built from git as VERSION-git), and any other build listed.
const std::vector<std::string>& tested_pekwm_releases();

// How our programs read the release that a build's name starts with:
// "0.4.x-d6b5a40" as 0.4, "0.5.0-dev-1157647-git" as 0.5.0 (0.4 on).
PekwmVersion reading_of_build(const std::string& version);

// The build of `version`, or nothing and in `why` what is missing and how
// to get it.
std::optional<PekwmBuild> find_pekwm(const std::string& version, std::string& why);
