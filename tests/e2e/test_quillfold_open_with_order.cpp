// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// With --open-with the menu keeps the order of the listing without it:
// each file is a submenu in its entry's place, after the folders that are
// nested dynamic entries.
#include <gtest/gtest.h>

#include "quillfold_fixture.hpp"

namespace {

// Whether `node` is a file's "Open with" submenu: one unlabelled entry.
bool is_file_submenu(const PekNode& node)
{
    std::size_t entries = 0;
    for (const PekNode& child : node.children) {
        if (child.key == "Submenu" || (child.key == "Entry" && !child.value.empty()))
            return false;
        entries += child.key == "Entry";
    }
    return entries == 1;
}

// The labels of the menu and of its submenus, in order; a file's submenu
// counted as the file's entry when `fold_files`.
void outline(const PekNode& menu, bool fold_files, const std::string& indent, std::vector<std::string>& out)
{
    for (const PekNode& node : menu.children) {
        if (node.key == "Entry") {
            out.push_back(indent + node.value);
        } else if (node.key == "Submenu" && is_file_submenu(node)) {
            out.push_back(indent + (fold_files ? node.value : "[" + node.value + "]"));
        } else if (node.key == "Submenu") {
            out.push_back(indent + "[" + node.value + "]");
            outline(node, fold_files, indent + "  ", out);
        }
    }
}

std::vector<std::string> outline(const PekNode& menu, bool fold_files)
{
    std::vector<std::string> out;
    outline(menu, fold_files, "", out);
    return out;
}

} // namespace

TEST(OpenWithOrder, FilesKeepTheirPlaceAmongFolders)
{
    TempDir tmp;
    const std::string home = tmp.mkdir("home");
    // Names that interleave folders and files, at two levels: with -l1 the
    // folders of "top" are beyond the bound, with -l2 those of "in".
    tmp.mkdir("home/top");
    for (const char* name : {"a.txt", "c.txt", "e.txt"})
        tmp.write(std::string("home/top/") + name);
    for (const char* name : {"b", "d", "in"})
        tmp.mkdir(std::string("home/top/") + name);
    for (const char* name : {"1.txt", "3.txt", "5.txt"})
        tmp.write(std::string("home/top/in/") + name);
    for (const char* name : {"2", "4", "6"})
        tmp.mkdir(std::string("home/top/in/") + name);
    RunOptions env;
    env.env["HOME"] = home;
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        env.env[name] = std::nullopt;

    // With -l2: the folders of "top" are submenus, those of "in" entries.
    const std::vector<std::string> expected = {
        "Open in rox", "[b]", "  No items, open with rox", "[d]", "  No items, open with rox", "[in]",
        "  Open in rox", "  2", "  4", "  6", "  [1.txt]", "  [3.txt]", "  [5.txt]", "[a.txt]", "[c.txt]", "[e.txt]"};
    for (const char* pekwm : {"--pekwm=0.1", "--pekwm=0.2", "--pekwm=0.3", "--pekwm=0.4"}) {
        for (const char* levels : {"-l1", "-l2"}) {
            std::vector<std::string> args = {levels, "--sort=name", pekwm, tmp / "home/top"};
            const RunResult plain = quillfold(args, env);
            ASSERT_EQ(plain.status, 0) << plain.err;
            args.insert(args.begin(), "--open-with");
            const RunResult opened = quillfold(args, env);
            ASSERT_EQ(opened.status, 0) << opened.err;
            const PekNode withOpen = listed_directory(opened.out);
            EXPECT_EQ(outline(withOpen, true), outline(listed_directory(plain.out), true)) << pekwm << " " << levels;
            if (std::string(levels) == "-l2") {
                EXPECT_EQ(outline(withOpen, false), expected) << pekwm;
            }
        }
    }
}
