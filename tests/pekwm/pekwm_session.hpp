// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A real PekWM on its own Xvfb display, with a configuration of our own in a
// temporary HOME, driven by xdotool as a user would drive it.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "background.hpp"
#include "pekwm_builds.hpp"
#include "tempdir.hpp"

struct RootItem {
    std::string title;    // the submenu's title in the root menu
    std::string command;  // what its one Dynamic entry runs
};

class PekwmSession {
public:
    // Starts `build` with a root menu of one submenu per item, each holding
    // a single `Entry { Actions = "Dynamic <command>" }`, and waits until
    // it has run its start file, its last step before it takes keys; the
    // file runs the lines of `start` first.
    PekwmSession(const PekwmBuild& build, const TempDir& home, const std::vector<RootItem>& root,
                 const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& start = "");
    ~PekwmSession();

    const std::string& display() const { return mX.display(); }

    // Opens the root menu, enters item `rootIndex`, then for each step of
    // `path` moves down that many items and enters the submenu there,
    // waiting for each menu window to show.
    void openMenu(int rootIndex, const std::vector<int>& path);
    // Moves down `items` in the open menu and picks the item there.
    void pick(int items);
    // Closes every menu.
    void closeMenus();
    // Saves a picture of the screen in the test outputs as
    // pekwm-<version>-`name`.png.
    void screenshot(const std::string& name) const;

    // Visible menu windows.
    int menusShown() const;

    // The text of the root window's property `name` (of type STRING), ""
    // when it has none: _PEKWM_VERSION, which 0.4.2 on sets.
    std::string rootText(const std::string& name) const;

private:
    void keys(const std::vector<std::string>& names) const;
    bool waitFor(int menus, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    std::string mVersion;
    XServer mX;
    std::unique_ptr<Background> mWm;
    void* mDisplay = nullptr;  // Display*, kept for the window count
    int mDepth = 0;
};

// A script that appends one line per call to a log, each argument written
// as " x" and its bytes in hex. For -m, -e and similar settings.
// The labels of the menu file `menu` as the release's own pekwm_cfg reads
// them (its dump names each entry "Entry-<label as read>"), with HOME
// `home`; checked to read without a warning. `dump` gets the whole output.
std::vector<std::string> labels_read_by_pekwm_cfg(const PekwmBuild& build, const std::string& menu,
                                                  const std::string& home, std::string& dump);

class CallLog {
public:
    explicit CallLog(const TempDir& dir);
    const std::string& command() const { return mScript; }
    // Waits (bounded) until the log holds `calls` calls, and returns them.
    std::vector<std::vector<std::string>> waitForCalls(std::size_t calls) const;

private:
    std::string mScript;
    std::string mLog;
};
