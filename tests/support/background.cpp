// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "background.hpp"
#include "process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program beside a test and reads its standard output line by line through a pipe; on top
// of that, starts an Xvfb server and learns its display number. The constructor forks and keeps
// the pipe's read end, waitForLine moves bytes from there through mPending into mLines, and stop
// ends the process and closes the pipe. XServer holds its server as such a process, so the first
// line it waits for is the display number.
Background::Background(const std::vector<std::string>& argv, const RunOptions& options)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    mPid = ::fork();
    if (mPid < 0)
        throw std::runtime_error("fork failed");
    if (mPid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        ::setpgid(0, 0);
        ::dup2(out[1], 1);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        exec_child(argv, options);
    }
    ::close(out[1]);
    mOut = out[0];
}

Background::~Background()
{
    stop();
}

void Background::stop()
{
    // The child heads its own process group, so the negative pid also reaches programs it started;
    // the second kill covers a child that has not yet called setpgid.
    if (mPid > 0) {
        ::kill(-mPid, SIGTERM);
        ::kill(mPid, SIGTERM);
        int status;
        while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
        // Lets stop run again, as the destructor does after an explicit call, without signalling a
        // pid that was already reaped.
        mPid = -1;
    }
    if (mOut >= 0) {
        ::close(mOut);
        mOut = -1;
    }
}

std::string Background::waitForLine(const std::function<bool(const std::string&)>& match,
                                    std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::size_t newline;
        // Lines left from an earlier read come first, even with no time left. Those after a match
        // stay in mPending for the next call.
        while ((newline = mPending.find('\n')) != std::string::npos) {
            std::string line = mPending.substr(0, newline);
            mPending.erase(0, newline + 1);
            mLines.push_back(line);
            if (match(line))
                return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (mOut < 0 || left.count() <= 0)
            return "";
        pollfd fd = {mOut, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(mOut, buffer, sizeof buffer);
        // At the end of the output the next turn of the loop returns "", and an unfinished last
        // line stays in mPending.
        if (n <= 0) {
            ::close(mOut);
            mOut = -1;
            continue;
        }
        mPending.append(buffer, static_cast<std::size_t>(n));
    }
}

XServer::XServer(int screens, bool tcp)
{
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "1", "-noreset"};
    if (tcp) {
        char dir[] = "/tmp/qfxauth-XXXXXX";
        if (::mkdtemp(dir) == nullptr)
            throw std::runtime_error("no folder for the X cookie");
        mAuthority = std::string(dir) + "/authority";
        // The cookie for every display number: Xvfb picks its own.
        RunOptions cookies;
        for (int n = 0; n < 200; ++n)
            cookies.input += "add :" + std::to_string(n) + " . 0123456789abcdef0123456789abcdef\n";
        run({"xauth", "-q", "-f", mAuthority, "source", "-"}, cookies);
        argv.insert(argv.end(), {"-listen", "tcp", "-auth", mAuthority});
    } else {
        argv.insert(argv.end(), {"-nolisten", "tcp"});
    }
    for (int screen = 0; screen < screens; ++screen)
        argv.insert(argv.end(), {"-screen", std::to_string(screen), "1024x768x24"});
    mServer = std::make_unique<Background>(argv);
    // With -displayfd 1 Xvfb writes its number to the pipe once it is ready, so any first line
    // will do: "99" gives ":99".
    std::string number = mServer->waitForLine([](const std::string&) { return true; }, std::chrono::seconds(20));
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    mDisplay = ":" + number;
}

XServer::~XServer()
{
    mServer.reset();
    if (!mAuthority.empty()) {
        // The file goes first, since rmdir takes only an empty folder.
        std::remove(mAuthority.c_str());
        ::rmdir(mAuthority.substr(0, mAuthority.rfind('/')).c_str());
    }
}
