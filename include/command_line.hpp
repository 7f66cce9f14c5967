// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The command line of both programs: argp with only the options that the
// programs document (--help, --usage, --version), not argp's hidden ones
// (--HANG sleeps for an hour, and PekWM waits for the menu), and what they
// print checked when the program ends.
#pragma once

struct argp;

// argp_parse of `parser`, with its help options added; a write error in
// what argp prints (help, usage, version) ends the run with status 1.
// SIGPIPE is ignored from here on: a broken pipe is a failed write.
int parse_command_line(const argp* parser, int argc, char** argv, void* input);

// Ends the run with status 1 and "PROGRAM: write error: REASON" when what
// went to standard output through stdio could not all be written; for
// atexit.
void check_standard_output();
