// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Small helpers shared by both programs: the program's own path and string sets.
//
// Errors, here and in the whole shared library: what reads or parses gives
// back a Result (result.hpp), its value or the reason, a message for
// people that names the path or value and what went wrong; a
// std::optional where nothing is no error; what changes something (the
// printer, a file written) a Result<void>, done or the reason; the thin
// wrappers of system calls (a descriptor or -1, false) leave errno set,
// for their callers to take at once. Nothing in the library ends the
// process, and nothing but the debug notes is said there.
#pragma once
#include <set>
#include <cstdint>
#include <string>

#include "result.hpp"

// The absolute path of the running executable, from /proc/self/exe; ""
// when it cannot be read or is 2048 bytes or longer (the drivers then end
// with status 1). With `debug` it says so, or reports the path found, on
// standard error.
std::string get_selfpath(bool debug);

// HOME when it names a folder from the root, else (unset, empty or
// relative) the home directory of the user's account in /etc/passwd, read
// directly: both programs are static, and the C library's user-database
// calls would load modules of a shared C library into them. The reason
// when neither gives one.
Result<std::string> home_directory();

// Appends what `fd` holds, up to `most` bytes, to `text`; false, with
// errno set, when reading fails.
bool read_all(int fd, std::string& text, std::size_t most = SIZE_MAX);

// The first `most` bytes of a regular file, or "" when it cannot be read
// or is no regular file (a pipe would never end).
std::string read_regular_file(const std::string& path, std::size_t most);

// The same for a small file: its first MiB.
std::string read_small_file(const std::string& path);

// get_selfpath for any symbolic link.
std::string read_selfpath(const char* link, bool debug);

// "true" gives true, "false" false, anything else `def`.
bool atob(std::string s, bool def);

// Removes leading and trailing spaces and tabs.
void strip_spaces(std::string& str);

// Byte-wise C-string order (stops at a NUL, like strcmp).
struct ltstr {
    bool operator()(std::string s1, std::string s2) const;
};

using StringSet = std::set<std::string, ltstr>;

// Adds the members common to `set1` and `set2` to `tmpset`; true when
// `tmpset` is not empty afterwards.
bool SetInSet(StringSet set1, StringSet set2, StringSet& tmpset);

// Adds the non-empty ;-separated pieces of `s`, blanks stripped, to `sset`.
void splitCategories(StringSet& sset, std::string s);
