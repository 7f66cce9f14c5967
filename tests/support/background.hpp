// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A child process that runs beside the test: an X server, a GTK+ program.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "process.hpp"

class Background {
public:
    // Starts `argv`; its standard output is read with waitForLine, its
    // standard error goes to the test's own.
    explicit Background(const std::vector<std::string>& argv, const RunOptions& options = {});
    ~Background();  // ends the process
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Reads lines until one satisfies `match` (returned) or `timeout` passes
    // or the output ends ("" then).
    std::string waitForLine(const std::function<bool(const std::string&)>& match,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Every line read so far.
    const std::vector<std::string>& lines() const { return mLines; }
    pid_t pid() const { return mPid; }
    void stop();

private:
    pid_t mPid = -1;
    int mOut = -1;
    std::string mPending;
    std::vector<std::string> mLines;
};

// An Xvfb server on a display number that it picks itself, with `screens`
// screens; DISPLAY for the programs under test (screen 0).
class XServer {
public:
    // With `tcp`, it also listens on TCP (localhost:N) and lets in only
    // the clients that show the cookie in authority().
    explicit XServer(int screens = 1, bool tcp = false);
    ~XServer();  // ends the server, and takes its cookie's folder away
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& display() const { return mDisplay; }
    const std::string& authority() const { return mAuthority; }
    pid_t pid() const { return mServer->pid(); }

private:
    std::string mDisplay;
    std::string mAuthority;
    std::unique_ptr<Background> mServer;
};
