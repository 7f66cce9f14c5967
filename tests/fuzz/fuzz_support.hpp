// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// What the fuzz targets share: the check that aborts with a message, strict
// UTF-8, a strict reader of the shell commands that our menus hand to
// /bin/sh, PekWM's drawn labels as documented, and in-process argp runs.
// Each is written from the rules (POSIX, RFC 3629, the project's headers),
// not from the code under test.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pekwm_version.hpp"

// Aborts (libFuzzer saves the input) with `what` when `condition` is false.
#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            fuzz_fail(__FILE__, __LINE__, #condition, (what));                                                         \
    } while (0)

// The same, unless FUZZ_SKIP (a comma-separated list in the environment)
// names `id`: for looking past a known fault.
#define FUZZ_CHECK_ID(id, condition, what)                                                                             \
    do {                                                                                                               \
        if (!(condition) && !fuzz_skipped(id))                                                                         \
            fuzz_fail(__FILE__, __LINE__, "[" id "] " #condition, (what));                                             \
    } while (0)

bool fuzz_skipped(const char* id);

[[noreturn]] void fuzz_fail(const char* file, int line, const char* condition, const std::string& what);

// `text` with every byte outside printable ASCII as \xHH, quoted.
std::string printable(std::string_view text);
std::string printable(const std::vector<std::string>& words);

// The length of the valid UTF-8 character (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF) at the front of `text`, else 0.
std::size_t strict_utf8_length(std::string_view text);
bool is_utf8(std::string_view text);

// A POSIX shell command line of one simple command: its words as the shell
// hands them to the program, and whether it ends in "&". Nothing, with the
// reason in `why`, for anything beyond plain, '...', "..." (without $ or `)
// and \-escaped words: expansions, globs, redirections, other operators,
// assignments, reserved words, comments. What that gives is exactly what
// any POSIX shell runs.
struct ShellCommand {
    std::vector<std::string> words;
    bool background = false;
};
std::optional<ShellCommand> read_simple_command(std::string_view text, std::string& why);

// The stand-ins of pekwm_text.hpp, as documented there.
extern const std::string kNewlineShown;
extern const std::string kTabShown;
extern const std::string kDollarShown;
extern const std::string kBadByteShown;

// What PekWM `version` draws for a label meant to show `text`: each byte
// not part of valid UTF-8 as U+FFFD, a newline and a tab as their
// stand-ins, and from 0.3 on a "$" that is not escaped by a "\" as U+FF04.
std::string label_as_drawn(std::string_view text, PekwmVersion version);

// quillfold's shown_name as ls_menu.hpp documents it: longer than `limit`
// bytes (taken as unsigned), its first `limit` - 2 bytes (unsigned too),
// cut where a character begins (each byte not part of valid UTF-8 counts
// as one), and "..".
std::string documented_shown_name(std::string_view name, int limit);

// One parse_opt call in this process, with argp's exits turned off: what
// it returned, and whether the program would have ended there (argp or
// the option reader printed a message, help, usage or the version).
struct ArgpRun {
    int status = 0;
    bool ended = false;
    std::string out;
    std::string err;
};
ArgpRun run_parser(const std::function<int(int, char**)>& parse, const std::vector<std::string>& argv);

// A temporary folder for this process, made once and removed at exit.
const std::string& scratch_dir();
