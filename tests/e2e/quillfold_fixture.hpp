// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Running the built quillfold on trees made by the test, and reading its
// menu back the way PekWM does.
#pragma once
#include <string>
#include <sys/stat.h>
#include <vector>

#include "pekwm_menu.hpp"
#include "process.hpp"
#include "tempdir.hpp"

// The built binary, as /proc/self/exe will name it.
const std::string& quillfold_binary();

RunResult quillfold(const std::vector<std::string>& args, const RunOptions& options = {});

// The same, as an unprivileged user when the test runs as root (root reads
// every directory), from a copy of the binary that such a user can run.
RunResult quillfold_unprivileged(const TempDir& scratch, const std::vector<std::string>& args);

// A folder below `tmp` whose path is at least `length` bytes, made one
// folder named `piece` at a time (no path that long opens at once), with
// the folders `inside` in it; its path, and what it is in `id`.
std::string make_deep_folder(const TempDir& tmp, std::size_t length, const std::string& piece,
                             const std::vector<std::string>& inside = {}, struct stat* id = nullptr);

// The one submenu of a dynamic listing, that of the start directory.
PekNode listed_directory(const std::string& menu_text);

// The labels of a menu's Entry and Submenu items, in order; submenus as
// "[name]".
std::vector<std::string> labels(const PekNode& menu);

// The Entry labelled `label` below `menu`; fails the test when absent.
const PekNode& entry(const PekNode& menu, const std::string& label);

// A script that records its arguments, for the -m and -e settings.
class Recorder {
public:
    explicit Recorder(const TempDir& dir);
    const std::string& command() const { return mScript; }

    // Runs an entry's actions as PekWM `version` does, waits for them, and
    // returns the arguments that the recording script got.
    std::vector<std::string> pick(const PekNode& entry, PekwmVersion version = PekwmVersion::v0_1) const;

private:
    std::string mScript;
    std::string mRecord;
};

// What a Dynamic entry's command prints when PekWM `version` runs it.
RunResult run_dynamic(const PekNode& entry, PekwmVersion version = PekwmVersion::v0_1);
