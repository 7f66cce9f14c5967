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

// True when this process runs as root.
bool running_as_root();
