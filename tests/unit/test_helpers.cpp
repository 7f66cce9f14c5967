// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <unistd.h>

#include "helpers.hpp"
#include "tempdir.hpp"

// Only the exact words "true" and "false" are read; other text gives the second argument. Each
// word is tried with the opposite default, so a result that merely fell back would fail.
TEST(Helpers, Atob)
{
    EXPECT_TRUE(atob("true", false));
    EXPECT_FALSE(atob("false", true));
    for (const char* other : {"TRUE", "True", "1", " true", ""}) {
        EXPECT_FALSE(atob(other, false)) << other;
        EXPECT_TRUE(atob(other, true)) << other;
    }
}

// Spaces and tabs go from both ends only; a newline or CR stays, and also shields blanks behind
// it.
TEST(Helpers, StripSpaces)
{
    const std::pair<const char*, const char*> cases[] = {
        {" \ta b\t ", "a b"}, {" \t ", ""}, {"", ""}, {"\nx\r", "\nx\r"}, {"x", "x"},
    };
    for (auto [in, out] : cases) {
        // strip_spaces changes its argument in place, so it needs a copy of the literal.
        std::string s = in;
        strip_spaces(s);
        EXPECT_EQ(s, out);
    }
}

TEST(Helpers, StringSetOrderIsBytewise)
{
    // Capitals sort before small letters, and "-" before "b". The byte 0xc3 comes last, so bytes
    // compare as unsigned.
    StringSet set = {"alpha", "Zed", "Blue-Dark", "Blue", "Bluebird", "\xc3\xa9"};
    std::vector<std::string> order(set.begin(), set.end());
    EXPECT_EQ(order, (std::vector<std::string>{"Blue", "Blue-Dark", "Bluebird", "Zed", "alpha", "\xc3\xa9"}));
    // Comparing all three bytes would put x before y and give true.
    EXPECT_FALSE(ltstr()(std::string("a\0x", 3), std::string("a\0y", 3)));  // stops at the NUL
}

TEST(Helpers, SetInSet)
{
    StringSet shared;
    EXPECT_TRUE(SetInSet({"a", "b"}, {"b", "c"}, shared));
    EXPECT_EQ(shared, (StringSet{"b"}));

    // The result tells whether the shared set has members after the call, not whether this call
    // found one: "z" alone makes it true. For an answer about two sets, pass an empty one.
    StringSet kept = {"z"};
    EXPECT_TRUE(SetInSet({"a"}, {"b"}, kept));
    EXPECT_EQ(kept, (StringSet{"z"}));

    StringSet none;
    EXPECT_FALSE(SetInSet({"a"}, {"b"}, none));
}

TEST(Helpers, SplitCategories)
{
    // An empty piece is skipped before blanks are stripped, so "A;;A" gives one member but "A; ;B"
    // gives an empty one too.
    const std::pair<const char*, StringSet> cases[] = {
        {"GTK;Utility;", {"GTK", "Utility"}},
        {" Audio ;Video", {"Audio", "Video"}},
        {"A;;A", {"A"}},
        {"A; ;B", {"", "A", "B"}},
        {"", {}},
        {"\t two words \t", {"two words"}},
    };
    for (const auto& [text, members] : cases) {
        StringSet set;
        splitCategories(set, text);
        EXPECT_EQ(set, members) << text;
    }
    // Members are added to the set; what it held stays.
    StringSet kept = {"old"};
    splitCategories(kept, "new");
    EXPECT_EQ(kept, (StringSet{"new", "old"}));
}

TEST(SelfPath, ReadsTheRunningExecutable)
{
    std::string self = get_selfpath(false);
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_EQ(::access(self.c_str(), X_OK), 0);
}

TEST(SelfPath, TargetsThatDoNotFitEndTheRun)
{
    TempDir dir;
    // One slash and 2047 letters make 2048 bytes, one more than is accepted. The target need not
    // exist, as only the link is read.
    std::string longTarget = "/" + std::string(2047, 'x');  // 2048 bytes
    std::string link = dir.symlink("long", longTarget);
    std::string fits = dir.symlink("fits", longTarget.substr(0, 2047));
    EXPECT_EQ(read_selfpath(fits.c_str(), false).size(), 2047u);
    // A program replaced while it runs: its menus run the new one.
    const std::string replaced = dir.symlink("replaced", "/usr/bin/quillfold (deleted)");
    EXPECT_EQ(read_selfpath(replaced.c_str(), false), "/usr/bin/quillfold");
    // This file must exist: the ending " (deleted)" is kept only when a file has that full name.
    const std::string named = dir.write("odd (deleted)");
    const std::string odd = dir.symlink("odd", named);
    EXPECT_EQ(read_selfpath(odd.c_str(), false), named) << "a file named so is itself";
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_selfpath(link.c_str(), false), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A target that is too long and a missing link fail alike: an empty string, and a message only
    // when the flag is true.
    for (const std::string& unreadable : {link, dir / "missing"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_selfpath(unreadable.c_str(), true), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not get executable path.\n");
    }
    testing::internal::CaptureStderr();
    read_selfpath(fits.c_str(), true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Found executable path: " + longTarget.substr(0, 2047) + "\n");
}
