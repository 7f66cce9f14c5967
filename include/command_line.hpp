// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The command line of both programs: argp with only the options that the
// programs document (--help, --usage, --version), not argp's hidden ones
// (--HANG sleeps for an hour, and PekWM waits for the menu), and the check
// of what they print.
#pragma once
#include <optional>
#include <string>

struct argp;

// argp_parse of `parser`, with its help options added. SIGPIPE is ignored
// from here on: a broken pipe is a failed write.
int parse_command_line(const argp* parser, int argc, char** argv, void* input);

// "PROGRAM: write error: REASON" when what went to standard output through
// stdio (argp's help, usage and version) could not all be written, after
// a flush; nothing when it was. Each main checks it at exit (atexit, as
// argp ends the run itself after what it prints) and ends with status 1.
std::optional<std::string> standard_output_failure();
