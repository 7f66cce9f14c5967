#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "process.hpp"
#include "rc_file.hpp"
#include "tempdir.hpp"

namespace {

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST(RcFile, ReadStates)
{
    TempDir tmp;
    EXPECT_EQ(read_rc(tmp / "none").state, RcRead::State::absent);
    tmp.symlink("dangling", "none");
    EXPECT_EQ(read_rc(tmp / "dangling").state, RcRead::State::absent);

    tmp.write("rc", std::string("a\0b\n", 4));
    RcRead r = read_rc(tmp / "rc");
    EXPECT_EQ(r.state, RcRead::State::read);
    EXPECT_EQ(r.content, std::string("a\0b\n", 4));

    tmp.mkdir("dir");
    RcRead d = read_rc(tmp / "dir");
    EXPECT_EQ(d.state, RcRead::State::failed);
    EXPECT_EQ(d.error, "cannot read " + tmp / "dir" + ": not a regular file");

    tmp.symlink("loop", "loop");
    RcRead l = read_rc(tmp / "loop");
    EXPECT_EQ(l.state, RcRead::State::failed);
    EXPECT_NE(l.error.find("Too many levels of symbolic links"), std::string::npos);
}

TEST(RcFile, ReplaceKeepsPermissionBitsAndLeavesNoTemporaryFile)
{
    TempDir tmp;
    std::string rc = tmp.write(".gtkrc-2.0", "old");
    ::chmod(rc.c_str(), 0640);
    EXPECT_EQ(replace_rc(rc, "new"), "");
    EXPECT_EQ(read_file(rc), "new");
    EXPECT_EQ(mode_of(rc), 0640u);
    EXPECT_EQ(listing_order(tmp.path()), (std::vector<std::string>{".gtkrc-2.0"}));

    std::string fresh = tmp / "fresh";
    mode_t mask = ::umask(022);
    EXPECT_EQ(replace_rc(fresh, "x"), "");
    ::umask(mask);
    EXPECT_EQ(mode_of(fresh), 0644u);
}

TEST(RcFile, ReplaceThroughSymbolicLinks)
{
    TempDir tmp;
    tmp.mkdir("dotfiles");
    std::string real = tmp.write("dotfiles/gtkrc", "old");
    tmp.mkdir("home");
    tmp.symlink("home/.gtkrc-2.0", "../dotfiles/gtkrc");  // relative
    tmp.symlink("home/second", tmp / "home/.gtkrc-2.0");   // a chain
    EXPECT_EQ(replace_rc(tmp / "home/second", "new"), "");
    EXPECT_TRUE(is_link(tmp / "home/.gtkrc-2.0"));
    EXPECT_TRUE(is_link(tmp / "home/second"));
    EXPECT_EQ(read_file(real), "new");

    tmp.symlink("home/dangling", tmp / "dotfiles/not-yet");
    EXPECT_EQ(replace_rc(tmp / "home/dangling", "made"), "");
    EXPECT_TRUE(is_link(tmp / "home/dangling"));
    EXPECT_EQ(read_file(tmp / "dotfiles/not-yet"), "made");
}

TEST(RcFile, FailureNamesTheFileAndChangesNothing)
{
    TempDir tmp;
    std::string error = replace_rc(tmp / "no-such-dir/.gtkrc-2.0", "new");
    EXPECT_EQ(error, "cannot create a new file beside " + tmp / "no-such-dir/.gtkrc-2.0" + ": No such file or directory");

    tmp.mkdir("home");
    std::string rc = tmp.write("home/.gtkrc-2.0", "old");
    tmp.mkdir("home/blocker");
    tmp.write("home/blocker/x");
    error = replace_rc(tmp / "home/blocker", "new");  // a non-empty directory cannot be renamed over
    EXPECT_NE(error.find("cannot replace " + tmp / "home/blocker"), std::string::npos) << error;
    EXPECT_EQ(read_file(rc), "old");
    EXPECT_EQ(listing_order(tmp / "home").size(), 2u);
}
