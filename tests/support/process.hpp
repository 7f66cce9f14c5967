// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Runs a program as a child process and captures what it writes.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;  // the exit status, or 128 + signal number
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string cwd;                                       // empty: the caller's
    std::map<std::string, std::optional<std::string>> env;  // set, or unset with nullopt
    std::string input;                                     // standard input
};

RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// /bin/sh -c `command`, with the given options.
RunResult run_shell(const std::string& command, const RunOptions& options = {});

// In a forked child: the working directory and environment of `options`,
// then exec `argv` (exit status 126 or 127 when that fails).
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const RunOptions& options);

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// True when this process runs as root.
bool running_as_root();
