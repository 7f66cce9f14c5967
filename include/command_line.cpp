// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "command_line.hpp"

#include <argp.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kUsage = 0x1001;

const argp_option help_options[] = {
    {"help", '?', nullptr, 0, "Give this help list", -1},
    {"usage", kUsage, nullptr, 0, "Give a short usage message", 0},
    {"version", 'V', nullptr, 0, "Print program version", -1},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

error_t parse_help(int key, char*, argp_state* state)
{
    switch (key) {
    case '?': argp_state_help(state, state->out_stream, ARGP_HELP_STD_HELP); break;
    case kUsage: argp_state_help(state, state->out_stream, ARGP_HELP_USAGE | ARGP_HELP_EXIT_OK); break;
    case 'V':
        std::fprintf(state->out_stream, "%s\n", argp_program_version);
        std::exit(0);
    default: return ARGP_ERR_UNKNOWN;
    }
    return 0;
}

const argp help_parser = {help_options, parse_help, nullptr, nullptr, nullptr, nullptr, nullptr};

} // namespace

int parse_command_line(const argp* parser, int argc, char** argv, void* input)
{
    // A message to a standard error whose reader is gone must not end the
    // run before PekWM has its menu: writes fail with EPIPE instead, and
    // a failed menu says so and exits 1.
    std::signal(SIGPIPE, SIG_IGN);
    const argp_child children[] = {{&help_parser, 0, nullptr, -1}, {nullptr, 0, nullptr, 0}};
    argp with_help = *parser;
    with_help.children = children;
    return argp_parse(&with_help, argc, argv, ARGP_NO_HELP, nullptr, input);
}

std::optional<std::string> standard_output_failure()
{
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed)
        return std::nullopt;
    const int reason = errno;  // of the flush, or of the write that failed before it
    return std::string(program_invocation_short_name) + ": write error: " + std::strerror(reason);
}
