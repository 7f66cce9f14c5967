// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include "fspath.hpp"
#include "start_path.hpp"

// Exactly one slash separates the two parts, whichever of them already brings one. An empty first
// part adds none, so "b" stays relative, and an empty second part leaves "/a/" with its slash.
TEST(PathRules, Join)
{
    EXPECT_EQ(path_join("/a", "b"), "/a/b");
    EXPECT_EQ(path_join("/a/", "b"), "/a/b");
    EXPECT_EQ(path_join("", "b"), "b");
    EXPECT_EQ(path_join("/", "b"), "/b");
    EXPECT_EQ(path_join("/a", "/b"), "/a/b");
    EXPECT_EQ(path_join("/a", ""), "/a/");
}

// A trailing slash counts as naming the folder itself, so "/a/b/" gives "." and not "b"; the root
// alone gives "/".
TEST(PathRules, LastElement)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"/", "/"}, {"/a/b/", "."}, {"/a/b", "b"}, {"b", "b"}, {"/a/.", "."}, {"..", ".."},
    };
    for (auto [path, last] : cases)
        EXPECT_EQ(path_last_element(path), last) << path;
}

// One final "." element goes, with the slashes before it: "/a/./" ends as "/a/.", not "/a". The
// root keeps its slash, while a lone "." becomes empty.
TEST(PathRules, TrailingDot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Music/", "/home/u/Music"}, {"/home/u/Music/.", "/home/u/Music"},
        {"/home/u/Music//", "/home/u/Music"}, {"/a/./", "/a/."},
        {"/.", "/"}, {"/", "/"}, {".", ""}, {"a", "a"}, {"", ""},
    };
    for (auto [path, result] : cases)
        EXPECT_EQ(path_strip_trailing_dot(path), result) << path;
}

// A ".." takes the element before it and stops at the root: "/a/../../b" gives "/b". A "." goes
// only from the middle; a leading or final one stays.
TEST(PathRules, Normalize)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"/home/u/../v/./w", "/home/v/w"},
        {"/a/b/..", "/a"},
        {"/a/..", "/"},
        {"/..", "/"},
        {"/../..", "/"},
        {"/a/../../b", "/b"},
        {"/a/.", "/a/."},
        {"/a//b", "/a/b"},
        {"./a", "./a"},
        {"/a/b/../..", "/"},
        {"/a/../b/../c", "/c"},
    };
    for (auto [path, result] : cases)
        EXPECT_EQ(path_normalize(path), result) << path;
}

// Unlike path_strip_trailing_dot, this drops every final "." element, so "x/././" gives
// "/home/u/x". An empty argument stays empty and does not become the working directory.
TEST(StartPath, ResolvesAgainstTheWorkingDirectory)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Music", "/home/u/Music"},
        {"/home/u/Music/", "/home/u/Music"},
        {"/home/u/Music/.", "/home/u/Music"},
        {"docs", "/home/u/docs"},
        {"../v/./w", "/home/v/w"},
        {"/", "/"},
        {".", "/home/u"},
        {"..", "/home"},
        {"", ""},
        {"./", "/home/u"},
        {".//.", "/home/u"},
        {"x/./", "/home/u/x"},
        {"x/././/", "/home/u/x"},
        {"/..", "/"},
        {"/../x/..", "/"},
        {"../../../..", "/"},
    };
    for (auto [argument, start] : cases) {
        EXPECT_EQ(resolveStartPath(argument, "/home/u"), start) << argument;
    }
    EXPECT_EQ(path_last_element(resolveStartPath("../v/./w", "/home/u")), "w");
    EXPECT_EQ(resolveStartPath(".", "/"), "/");
    // With no working directory to join, the argument comes back relative.
    EXPECT_EQ(resolveStartPath("docs", ""), "docs");
}
