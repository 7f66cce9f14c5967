// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The switch's connection to the X display, watched while it is open, and
// telling the running GTK+ 2.0 programs on it to re-read their rc files, as
// GDK 2 does it. Only a switch opens a display: the listing modes never
// touch X.
#pragma once
#include <string>

#include "result.hpp"

class XRefresh {
public:
    XRefresh() = default;
    ~XRefresh();
    XRefresh(const XRefresh&) = delete;
    XRefresh& operator=(const XRefresh&) = delete;

    // Opens the display of DISPLAY; the reason when that cannot be done.
    Result<void> open();

    // Sends the client message "_GTK_READ_RCFILES" (format 8, no data) to
    // each top-level client window (one with WM_STATE, found by walking
    // down from the root) of every screen, or, below a child of the root
    // that holds none, to that child; then waits until the server has them.
    void broadcast();

    int screenCount() const;

    // Sends a message that wakes the program of `window` from its wait for
    // X events, as xsettingsd reloads on SIGHUP only between two events.
    void wake(unsigned long window);

    // The connection (a Display*), for the other jobs on the display:
    // xsettings_view.hpp, x_resources.hpp.
    void* handle() const { return mDisplay; }

    // What a display that goes away, or stops answering, ends the run
    // with (status 1): "the X display went away" and `during`, then the
    // switch's `state` ("nothing changed", "written: ...").
    static void onLostDisplay(const std::string& during, const std::string& state);

    // Ends the run, saying so, when the display has not answered by
    // `seconds` from now (a stopped X server would hold the switch, and
    // every later pick behind it, for ever). open() starts it with
    // kAnswer; each call starts it again.
    static void watch(int seconds);
    static constexpr int kAnswer = 20;

private:
    void* mDisplay = nullptr;  // Display*
};
