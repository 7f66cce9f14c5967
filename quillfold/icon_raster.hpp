// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// SVG icons made into PNG files (PekWM reads no SVG) by librsvg's
// rsvg-convert, run in the background while the menu is built; started
// only for icons that are not made yet.
#pragma once
#include <string>
#include <vector>

class IconRaster {
public:
    // rsvg-convert on PATH, or "" when there is none.
    static std::string find_program();

    // Icons not made within `seconds` of the first start are not made by
    // this run: PekWM waits for the menu.
    IconRaster(std::string program, double seconds) : mProgram(std::move(program)), mSeconds(seconds) {}
    ~IconRaster();

    // Whether the PNG made at `png` is whole (every chunk up to its IEND
    // there) and the user's alone: else it is made again.
    static bool whole(const std::string& png);

    bool available() const { return !mProgram.empty(); }

    // Starts making `png`, `size` pixels square, from `svg`: written to a
    // new file beside it, on the disk before it is renamed into place.
    // False when it cannot start (or the time is up).
    bool start(const std::string& svg, const std::string& png, int size);

    // Waits for every one started, until the time is up (then ends them).
    // The PNG files that were not made; `lasting` tells which of those
    // rsvg-convert refused (a broken SVG), not ended or failed to start.
    std::vector<std::string> finish(std::vector<std::string>* lasting = nullptr);

private:
    struct Job {
        int pid;
        std::string temporary, png;
    };
    bool waitForOne(bool block);
    void end(const Job& job, int status);
    double deadline() const { return mStarted + mSeconds; }

    std::string mProgram;
    double mSeconds;
    double mStarted = -1;
    std::vector<Job> mJobs;
    std::vector<std::string> mFailed, mRefused;
};
