// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A temporary directory tree for one test, removed with everything in it.
#pragma once
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }
    // path() joined with `relative`.
    std::string operator/(const std::string& relative) const { return mPath + "/" + relative; }

    // Creation helpers; `relative` is below path(). Parents must exist.
    std::string mkdir(const std::string& relative) const;
    std::string write(const std::string& relative, const std::string& content = "") const;
    std::string symlink(const std::string& relative, const std::string& target) const;
    std::string mkfifo(const std::string& relative) const;

private:
    std::string mPath;
};

// The names of a directory's entries, in the order the system lists them.
std::vector<std::string> listing_order(const std::string& dir);
