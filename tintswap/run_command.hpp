// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Running another program and waiting for it: the commands that tell a
// settings manager, and gsettings.
#pragma once
#include <string>
#include <vector>

#include "result.hpp"

// Runs `argv` (no shell; argv[0] a path) with `bus` as its session bus
// when given; its output in `output` when given (then its complaints go
// nowhere but with `debug`), else on standard error with `debug`, else
// nowhere; waits. Its exit status (128 and the signal's number when a
// signal ended it); the reason, "PROGRAM could not be started", when it
// cannot be started or waited for.
Result<int> run_command(const std::vector<std::string>& argv, const std::string& bus, bool debug,
                        std::string* output = nullptr);
