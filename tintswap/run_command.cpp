// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "run_command.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers.hpp"

// Only read here: the command's environment is built as a copy, so this program's own one stays as
// it was.
extern char** environ;

namespace {

Result<int> not_started(const std::vector<std::string>& argv)
{
    return Result<int>::failure(argv[0] + " could not be started");
}

} // namespace

Result<int> run_command(const std::vector<std::string>& argv, const std::string& bus, bool debug, std::string* output)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_text;
    // With a bus given, an inherited address is left out, so that the one added after the loop is
    // the sole one; 25 is the length of the name with its "=". Without a bus, every entry is
    // passed on.
    for (char** e = environ; *e; ++e) {
        if (bus.empty() || std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
            env_text.push_back(*e);
    }
    if (!bus.empty())
        env_text.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    // Pointers are taken only now that env_text is complete: a push_back could move its strings
    // and leave earlier pointers dangling.
    std::vector<char*> env;
    for (std::string& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    // O_CLOEXEC keeps both ends out of the started command; a copy made by dup2 does not inherit
    // the flag.
    int pipe_fds[2] = {-1, -1};
    if (output != nullptr && ::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return not_started(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr)
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    if (output != nullptr && !debug)  // a question's complaints are its answer
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    else if (debug)
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The command gets SIGPIPE back, which we ignore.
    posix_spawnattr_t attributes;
    // An ignored signal stays ignored across exec, so SIGPIPE has to be reset explicitly; the set
    // takes effect only through the flag POSIX_SPAWN_SETSIGDEF.
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Our writing end goes first, or the read would never meet the end of the output. Reading
    // comes before waitpid, since a command blocked on a full pipe would not exit.
    if (output != nullptr) {
        ::close(pipe_fds[1]);
        if (spawned == 0)
            read_all(pipe_fds[0], *output, 1 << 20);
        ::close(pipe_fds[0]);
    }
    if (spawned != 0)
        return not_started(argv);
    int status;
    // A signal that merely interrupts the wait starts it again; any other error is reported as a
    // failure to start.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return not_started(argv);
    }
    // SIGTERM, number 15, gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
