// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// What /proc tells of another process: the PekWM that runs a program,
// the settings managers that a switch talks to.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

struct ProcessInfo {
    bool exists = false;
    uid_t uid = 0;                 // its owner, as /proc shows it
    char state = '?';              // R, S, T (stopped), Z, ...
    std::string comm;              // its command name
    unsigned long long caught = 0; // the signals it handles, bit N-1 for signal N
};

ProcessInfo process_info(pid_t pid);

// The NUL-separated words of /proc/PID/`file` (cmdline, environ).
std::vector<std::string> process_words(pid_t pid, const char* file);

// The value of `name` in the process's environment; false when unset.
bool process_env(pid_t pid, const std::string& name, std::string& value);

// The folder it runs in, "" when unknown.
std::string process_cwd(pid_t pid);

// Its command name (comm), "" when unknown: readable for any process.
std::string process_comm(pid_t pid);

// The program file it runs, "" when unknown (or another user's).
std::string process_exe(pid_t pid);

// Its parent, 0 when unknown.
pid_t process_parent(pid_t pid);
