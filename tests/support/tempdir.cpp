// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "tempdir.hpp"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Makes a uniquely named directory and removes the whole tree when the object goes. The helpers
// create one item below it, return its full path, and throw std::runtime_error on failure, so a
// test stops at a broken setup. listing_order stands apart and reads back the names in a
// directory.
TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so the path is taken
    // from `pattern` only afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qftest-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    ::chmod(mPath.c_str(), 0755);  // reachable by the unprivileged runs
}

TempDir::~TempDir()
{
    // Errors go into this code because a destructor must not throw.
    std::error_code error;
    // Tests take permissions away; give them back so that everything goes.
    for (auto it = std::filesystem::recursive_directory_iterator(
             mPath, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // chmod follows links, so links are left out to keep targets outside the tree unchanged.
        // The mode is restored before the iterator moves on and enters the directory.
        if (it->is_directory(error) && !it->is_symlink(error))
            ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(mPath.c_str(), 0755);
    std::filesystem::remove_all(mPath, error);
}

std::string TempDir::mkdir(const std::string& relative) const
{
    std::string p = *this / relative;
    if (::mkdir(p.c_str(), 0755) != 0)
        throw std::runtime_error("mkdir failed: " + p);
    return p;
}

std::string TempDir::write(const std::string& relative, const std::string& content) const
{
    std::string p = *this / relative;
    std::ofstream out(p, std::ios::binary);
    out << content;
    // A failed open also shows here, for instance when the parent is missing.
    if (!out)
        throw std::runtime_error("write failed: " + p);
    return p;
}

std::string TempDir::symlink(const std::string& relative, const std::string& target) const
{
    std::string p = *this / relative;
    // The target is stored as given and need not exist.
    if (::symlink(target.c_str(), p.c_str()) != 0)
        throw std::runtime_error("symlink failed: " + p);
    return p;
}

std::string TempDir::mkfifo(const std::string& relative) const
{
    std::string p = *this / relative;
    if (::mkfifo(p.c_str(), 0644) != 0)
        throw std::runtime_error("mkfifo failed: " + p);
    return p;
}

std::vector<std::string> listing_order(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        throw std::runtime_error("opendir failed: " + dir);
    while (dirent* e = ::readdir(d)) {
        // Copied because the next readdir call may overwrite the entry.
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    return names;
}
