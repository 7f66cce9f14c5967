// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The walk on a file system that gives no entry types, through the
// file-system layer's seam: entries that vanish, or cannot be examined,
// between the listing and their status query.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>

#include "dirscan.hpp"
#include "ls_menu.hpp"
#include "ls_options.hpp"
#include "pekwm_menu.hpp"
#include "tempdir.hpp"

namespace {

std::multiset<std::string> Asked;  // the names that the walk examined

int untyped_status(int dir_fd, const char* name, struct stat* st, int flags)
{
    Asked.insert(name);
    if (std::strcmp(name, "vanished") == 0) {
        errno = ENOENT;
        return -1;
    }
    if (std::strcmp(name, "locked") == 0) {
        errno = EACCES;
        return -1;
    }
    return ::fstatat(dir_fd, name, st, flags);
}

class UntypedListing : public testing::Test {
protected:
    void SetUp() override
    {
        options = arguments{};
        fs.entry_types = false;
        fs.status_at = untyped_status;
        Asked.clear();
    }
    void TearDown() override
    {
        options = arguments{};
    }

    std::vector<std::string> labels(const std::string& dir)
    {
        Menu root("d", "");
        const RunContext run;
        iterateTree(root.makeSubMenu("d", ""), dir, run, fs);
        std::ostringstream out;
        root.printMenu(true, run.pekwm, out);
        std::vector<std::string> shown;
        const std::vector<PekNode> items = parse_pekwm(out.str());
        for (const PekNode* entry : all_entries(items))
            shown.push_back(entry->value);
        return shown;
    }

    FileSystem fs;  // an untyped one that counts what it is asked
};

} // namespace

TEST_F(UntypedListing, AVanishedEntryIsLeftOutAndAnUnexaminableOneIsOdd)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    for (const char* name : {"keep", "vanished", "locked"})
        tmp.write(std::string("d/") + name);
    tmp.mkdir("d/sub");
    options.debug = true;
    testing::internal::CaptureStderr();
    std::vector<std::string> got = labels(dir);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()),
              (std::multiset<std::string>{"Open in rox", "sub", "keep", "Error, not a file nor a directory: locked"}));
    EXPECT_EQ(err, "# cannot examine " + dir + "/locked: Permission denied\n");
}

TEST_F(UntypedListing, HiddenNamesAreNotExamined)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    for (const char* name : {".a", ".b", "c"})
        tmp.write(std::string("d/") + name);
    EXPECT_EQ(labels(dir), (std::vector<std::string>{"Open in rox", "c"}));
    EXPECT_EQ(Asked, (std::multiset<std::string>{"c"}));
    options.show_hidden = true;
    EXPECT_EQ(labels(dir).size(), 4u);
}

// With the types that the listing gives, only --sort=time asks for the
// status of regular files (and of folders); the other keys ask for none.
TEST_F(UntypedListing, OnlyTimeAsksForTheStatusOfFiles)
{
    fs.entry_types = true;
    TempDir tmp;
    std::string dir = tmp.mkdir("d");
    for (const char* name : {"b", "a", "c"})
        tmp.write(std::string("d/") + name);
    tmp.mkdir("d/sub");
    for (SortKey key : {SortKey::none, SortKey::name, SortKey::natural}) {
        options.sort = key;
        Asked.clear();
        labels(dir);
        EXPECT_TRUE(Asked.empty()) << sort_key_name(key) << " asked for " << testing::PrintToString(Asked);
    }
    options.sort = SortKey::time;
    Asked.clear();
    labels(dir);
    EXPECT_EQ(Asked, (std::multiset<std::string>{"a", "b", "c", "sub"}));
}
