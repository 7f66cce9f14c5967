// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "process.hpp"
#include "rc_file.hpp"
#include "tempdir.hpp"

namespace {

// Checks reading and replacing an rc file on a real file system, with a new TempDir for each test.
// The tests set up files, links, times, owners or locks, call replace_file through replaced, and
// then look at what is on disk: content, mode, links and the list of names left in the folder. The
// modes are compared with all twelve permission bits, and a file that cannot be looked at gives
// mode 0.
mode_t mode_of(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Uses lstat, which does not follow the link, so a link whose target is missing still counts.
bool is_link(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The seconds that a file written now is stamped with (what an edit by
// hand gets): the file system's own clock, which is not CLOCK_REALTIME.
time_t stamp_now(const TempDir& tmp)
{
    ::unlink((tmp / "stamp").c_str());
    const std::string path = tmp.write("stamp", "");
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// replace_file's message, "" when it replaced the file.
std::string replaced(const std::string& path, const std::string& content, FileTime time = FileTime::now)
{
    const Result<void> done = replace_file(path, content, time);
    return done ? "" : done.reason();
}

} // namespace

TEST(RcFile, ReadStates)
{
    TempDir tmp;
    EXPECT_TRUE(read_file_whole(tmp / "none"));
    EXPECT_FALSE(*read_file_whole(tmp / "none"));
    tmp.symlink("dangling", "none");
    EXPECT_TRUE(read_file_whole(tmp / "dangling"));
    EXPECT_FALSE(*read_file_whole(tmp / "dangling"));

    tmp.write("rc", std::string("a\0b\n", 4));
    auto content = read_file_whole(tmp / "rc");
    EXPECT_TRUE(content);
    EXPECT_EQ(*content, std::string("a\0b\n", 4));

    tmp.mkdir("dir");
    EXPECT_FALSE(read_file_whole(tmp / "dir"));
    EXPECT_EQ(read_file_whole(tmp / "dir").reason(), "cannot read " + tmp / "dir" + ": not a regular file");

    tmp.symlink("loop", "loop");
    EXPECT_FALSE(read_file_whole(tmp / "loop"));
    EXPECT_NE(read_file_whole(tmp / "loop").reason().find("Too many levels of symbolic links"), std::string::npos);
}

TEST(RcFile, ReplaceKeepsPermissionBitsAndLeavesNoTemporaryFile)
{
    TempDir tmp;
    std::string rc = tmp.write(".gtkrc-2.0", "old");
    ::chmod(rc.c_str(), 0640);
    EXPECT_EQ(replaced(rc, "new"), "");
    EXPECT_EQ(read_file(rc), "new");
    EXPECT_EQ(mode_of(rc), 0640u);
    EXPECT_EQ(listing_order(tmp.path()), (std::vector<std::string>{".gtkrc-2.0"}));

    std::string fresh = tmp / "fresh";
    // The mask belongs to the whole process, so it is put back right after the call. A new file
    // gets 0666 without the bits of 022, which is 0644.
    mode_t mask = ::umask(022);
    EXPECT_EQ(replaced(fresh, "x"), "");
    ::umask(mask);
    EXPECT_EQ(mode_of(fresh), 0644u);
}

TEST(RcFile, ReplaceThroughSymbolicLinks)
{
    TempDir tmp;
    tmp.mkdir("dotfiles");
    std::string real = tmp.write("dotfiles/gtkrc", "old");
    tmp.mkdir("home");
    // The target is relative to the link's own folder, home, and not to the current directory of
    // the test.
    tmp.symlink("home/.gtkrc-2.0", "../dotfiles/gtkrc");  // relative
    tmp.symlink("home/second", tmp / "home/.gtkrc-2.0");   // a chain
    EXPECT_EQ(replaced(tmp / "home/second", "new"), "");
    EXPECT_TRUE(is_link(tmp / "home/.gtkrc-2.0"));
    EXPECT_TRUE(is_link(tmp / "home/second"));
    EXPECT_EQ(read_file(real), "new");

    // The file that the link names does not exist yet: it is created there, and the link stays a
    // link.
    tmp.symlink("home/dangling", tmp / "dotfiles/not-yet");
    EXPECT_EQ(replaced(tmp / "home/dangling", "made"), "");
    EXPECT_TRUE(is_link(tmp / "home/dangling"));
    EXPECT_EQ(read_file(tmp / "dotfiles/not-yet"), "made");
}

TEST(RcFile, FailureNamesTheFileAndChangesNothing)
{
    TempDir tmp;
    std::string error = replaced(tmp / "no-such-dir/.gtkrc-2.0", "new");
    EXPECT_EQ(error, "cannot create a new file beside " + tmp / "no-such-dir/.gtkrc-2.0" + ": No such file or directory");

    tmp.mkdir("home");
    std::string rc = tmp.write("home/.gtkrc-2.0", "old");
    tmp.mkdir("home/blocker");
    tmp.write("home/blocker/x");
    error = replaced(tmp / "home/blocker", "new");  // a non-empty directory cannot be renamed over
    EXPECT_NE(error.find("cannot replace " + tmp / "home/blocker"), std::string::npos) << error;
    EXPECT_EQ(read_file(rc), "old");
    // The two are the rc file and blocker, so the new file made for the failed rename is gone
    // again.
    EXPECT_EQ(listing_order(tmp / "home").size(), 2u);
}

// GTK+ 2.0 sees a switch only when the seconds of the name's modification
// time grew: each replace makes them grow, also through a link (whose own
// time GTK+ looks at), never more than a second ahead of the clock (a
// later edit by hand must show too); a time far ahead goes back to the
// clock's.
TEST(RcFile, EachReplaceMakesTheSecondsOfTheTimeGrow)
{
    TempDir tmp;
    std::string rc = tmp.write(".gtkrc-2.0", "old");
    tmp.write("target", "old");
    std::string link = tmp.symlink("link", "target");
    for (const std::string& name : {rc, link}) {
        struct stat before, after;
        ASSERT_EQ(::lstat(name.c_str(), &before), 0);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(replaced(name, "new " + std::to_string(i), FileTime::newer), "");
            ASSERT_EQ(::lstat(name.c_str(), &after), 0);
            EXPECT_GT(after.st_mtime, before.st_mtime) << name << " " << i;
            EXPECT_LE(after.st_mtime, stamp_now(tmp) + 1) << name << " " << i;
            before = after;
        }
    }
    EXPECT_TRUE(is_link(link));

    const timespec ahead[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, rc.c_str(), ahead, 0), 0);
    ASSERT_EQ(replaced(rc, "back", FileTime::newer), "");
    struct stat st;
    ASSERT_EQ(::stat(rc.c_str(), &st), 0);
    EXPECT_LE(st.st_mtime, stamp_now(tmp) + 1);
}

// As root, for another user: the new file is that user's, with the old
// file's group, mode and extended attributes.
TEST(RcFile, OwnerGroupAndAttributesAreKept)
{
    if (!running_as_root())
        GTEST_SKIP() << "needs root to give a file to another user";
    TempDir tmp;
    std::string rc = tmp.write(".gtkrc-2.0", "old");
    ASSERT_EQ(::chown(rc.c_str(), 65534, 65534), 0);
    ::chmod(rc.c_str(), 0640);
    // Remembered instead of asserted, so that owner, group and mode are still checked where the
    // file system refuses the attribute.
    const bool attributes = ::setxattr(rc.c_str(), "user.origin", "dotfiles", 8, 0) == 0;
    ASSERT_EQ(replaced(rc, "new"), "");
    struct stat st;
    ASSERT_EQ(::stat(rc.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (!attributes)
        GTEST_SKIP() << "this file system keeps no user.* attributes";
    // Zeroed because the attribute's 8 bytes are stored without a NUL, and the string comparison
    // below needs one.
    char value[16] = {};
    EXPECT_EQ(::getxattr(rc.c_str(), "user.origin", value, sizeof value), 8);
    EXPECT_STREQ(value, "dotfiles");
}

// What a killed switch left behind goes with the next one; a file of a
// running switch (locked), and every other file, stays.
TEST(RcFile, LeftoversOfKilledSwitchesAreRemoved)
{
    TempDir tmp;
    std::string rc = tmp.write(".gtkrc-2.0", "old");
    std::string killed = tmp.write(".gtkrc-2.0.tintswap-Ab3xY9", "left by a killed switch");
    std::string busy = tmp.write(".gtkrc-2.0.tintswap-Busy01", "being written");
    tmp.write(".gtkrc-2.0.tintswap-Fresh1", "made by a switch that has not locked it yet");
    // Both are made a minute old, so the lock alone tells busy from killed. Fresh1 has no lock and
    // keeps its present time, so its age alone protects it.
    const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    for (const std::string& file : {killed, busy})
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    // The lock lasts as long as this descriptor is open, so it is closed only after the replace.
    int lock = ::open(busy.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // Near misses of the pattern: five characters at the end, seven, a different start, a dash
    // among the six, and another suffix.
    for (const char* other : {".gtkrc-2.0.tintswap-Ab3xY", ".gtkrc-2.0.tintswap-Ab3xY9z", "x.gtkrc-2.0.tintswap-Ab3xY9",
                              ".gtkrc-2.0.tintswap-Ab-xY9", ".gtkrc-2.0.bak"})
        tmp.write(other);
    // The name fits the pattern, as does the link's below, but neither is a regular file, so both
    // stay.
    tmp.mkdir(".gtkrc-2.0.tintswap-Dir123");
    tmp.symlink(".gtkrc-2.0.tintswap-Link12", "elsewhere");

    ASSERT_EQ(replaced(rc, "new"), "");
    ::close(lock);
    std::vector<std::string> left = listing_order(tmp.path());
    // Sorted because a folder lists its names in no fixed order. Of all the names made above, only
    // the killed one is missing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".gtkrc-2.0", ".gtkrc-2.0.bak", ".gtkrc-2.0.tintswap-Ab-xY9",
                                              ".gtkrc-2.0.tintswap-Ab3xY", ".gtkrc-2.0.tintswap-Ab3xY9z",
                                              ".gtkrc-2.0.tintswap-Busy01", ".gtkrc-2.0.tintswap-Dir123",
                                              ".gtkrc-2.0.tintswap-Fresh1",
                                              ".gtkrc-2.0.tintswap-Link12", "x.gtkrc-2.0.tintswap-Ab3xY9"}));
}
