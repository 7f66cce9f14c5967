// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "process.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a command with pipes on its three standard streams and collects its output and exit status.
// run() forks; the child puts the pipes in place and becomes the program through exec_child, while
// the parent feeds and drains them in pump and only then waits for the exit. Draining first
// matters, because a child blocked on a full pipe would never exit.
void child(const std::vector<std::string>& argv, const RunOptions& options, int in, int out, int err)
{
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The copies on 0, 1 and 2 do not inherit O_CLOEXEC, so they stay open across exec while the
    // original pipe ends close.
    exec_child(argv, options);
}

// Feeds `input` and drains both outputs until the child closes them.
void pump(int in, int out, int err, const std::string& input, RunResult& result)
{
    std::size_t written = 0;
    // Closing at once gives the child end of input instead of a wait.
    if (input.empty()) {
        ::close(in);
        in = -1;
    }
    char buffer[65536];
    // This lasts until no process holds the write ends, so a grandchild that inherited them
    // prolongs it.
    while (out >= 0 || err >= 0) {
        // poll skips negative descriptors, which is why closed ones become -1. After EINTR revents
        // is still 0 and the pass does nothing.
        pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            throw std::runtime_error("poll failed");
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                (i == 0 ? out : err) = -1;
            }
        }
        if (in >= 0 && fds[2].revents != 0) {
            ssize_t n = ::write(in, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n <= 0 || written == input.size()) {
                ::close(in);
                in = -1;
            }
        }
    }
    // The outputs ended before all the input was written; the rest is dropped.
    if (in >= 0)
        ::close(in);
}

} // namespace

void exec_child(const std::vector<std::string>& argv, const RunOptions& options)
{
    // _exit leaves the parent's copied exit handlers and stdio buffers alone.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0)
        ::_exit(126);
    for (const auto& [name, value] : options.env) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // The pointers borrow from argv, which exec_child needs non-empty.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

RunResult run(const std::vector<std::string>& argv, const RunOptions& options)
{
    int in[2], out[2], err[2];
    // Without O_CLOEXEC the program would hold its own copy of in[1] and never see its input end.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        child(argv, options, in[0], out[1], err[1]);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    RunResult result;
    pump(in[1], out[0], err[0], options.input, result);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 gives 137, as a shell reports it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult run_shell(const std::string& command, const RunOptions& options)
{
    return run({"/bin/sh", "-c", command}, options);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool running_as_root()
{
    return ::geteuid() == 0;
}
