// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// One switch at a time for a user: a lock held from the first file read
// to the last program told, so that the last pick wins everywhere; and a
// count of the picks made, so that a switch whose pick a later one will
// undo anyway leaves the work to it.
#pragma once
#include <string>

#include "result.hpp"

class SwitchLock {
public:
    SwitchLock() = default;
    ~SwitchLock();
    SwitchLock(const SwitchLock&) = delete;
    SwitchLock& operator=(const SwitchLock&) = delete;

    // Counts this pick, then waits (up to `seconds`) for the lock: the file
    // tintswap.lock in $XDG_RUNTIME_DIR, else in $XDG_CACHE_HOME
    // (~/.cache); the count is in tintswap.picks beside it. Where no lock
    // file can be made, nothing else can be written either: true without
    // one. The reason when another switch holds it too long or it cannot
    // be locked. Picks of another `kind` (icons, cursors, scheme; "" for
    // GTK themes) wait for the same lock, and are counted apart: a later
    // icon pick does not undo a theme pick.
    Result<void> take(double seconds, const std::string& kind = "");

    // Whether a later pick came while this one waited, and still runs or
    // has switched already (the lock woke it first).
    bool superseded();

    // This pick switches: earlier ones still waiting stand down.
    void switching();

private:
    int mFd = -1;
    int mPicks = -1;
    unsigned long long mTicket = 0;
};
