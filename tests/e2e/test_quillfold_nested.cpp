// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The run that a Dynamic entry starts has the settings of the run that
// wrote the entry: it prints the menu that the first run prints for the
// entry's folder.
#include <gtest/gtest.h>

#include "quillfold_fixture.hpp"

namespace {

// Searches the direct children of `menu` alone, not deeper levels. The result refers into `menu`,
// which has to outlive it. A miss is a non-fatal failure: the caller goes on with an empty node
// instead of a dangling reference.
const PekNode& submenu(const PekNode& menu, const std::string& label)
{
    for (const PekNode& node : menu.children)
        if (node.key == "Submenu" && node.value == label)
            return node;
    ADD_FAILURE() << "no submenu labelled " << label;
    static const PekNode none;
    return none;
}

} // namespace

TEST(NestedRun, ListsTheFolderAsTheFirstRunWould)
{
    TempDir tmp;
    const std::string home = tmp.mkdir("home");
    tmp.mkdir("home/top");
    tmp.mkdir("home/top/sub");
    tmp.write("home/top/sub/one.txt");
    const std::string deeper = tmp.mkdir("home/top/sub/deeper");
    for (const char* name : {"file 10.txt", "file 9.txt", ".hidden", "notes~", "a name longer than twelve.pdf",
                             "photo.png"})
        tmp.write(std::string("home/top/sub/deeper/") + name);
    tmp.mkdir("home/top/sub/deeper/inner");
    tmp.mkdir("home/top/sub/deeper/inner/innermost");
    // One environment serves all three runs below, so a difference in output comes from the
    // arguments and not from the surroundings.
    RunOptions env;
    env.env["HOME"] = home;
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        env.env[name] = std::nullopt;

    // Values with blanks and quotes, such as "it's" and "xterm -e 'a b'", have to survive being
    // written into the Dynamic entry and split again by the shell.
    const std::pair<PekwmVersion, std::vector<std::string>> settings[] = {
        {PekwmVersion::v0_1, {"-l2", "--pekwm=0.1"}},
        {PekwmVersion::v0_3,
         {"-l2", "-f4", "-n12", "-m", "my fm", "-e", "it's", "-h", "-t", "-i", "--folder-icon=a b.png",
          "--file-icon=f.png", "--sort=natural", "--terminal=xterm -e 'a b'", "--pekwm=0.3"}},
        {PekwmVersion::v0_4,
         {"-l2", "--sort=name", "--type-icons", "--icon-theme=Adwaita", "--icon-size=32", "--pekwm=0.4"}},
    };
    for (const auto& [version, words] : settings) {
        std::vector<std::string> args = words;
        args.push_back(tmp / "home/top");
        const RunResult first = quillfold(args, env);
        ASSERT_EQ(first.status, 0) << first.err;
        const PekNode listing = listed_directory(first.out);
        // With -l2 "sub" is still written out as a submenu, while "deeper" is beyond the bound and
        // so becomes a Dynamic entry.
        const PekNode& nested = entry(submenu(listing, "sub"), "deeper");
        const std::vector<PekAction> actions = entry_actions(nested, {{"HOME", home}}, version);
        ASSERT_EQ(actions.size(), 1U);
        ASSERT_EQ(actions[0].keyword, "Dynamic");
        const RunResult again = run(action_argv(actions[0], version), env);

        // The folder has to be the last argument, as this replaces it and keeps the settings.
        args.back() = deeper;
        const RunResult direct = quillfold(args, env);
        ASSERT_EQ(direct.status, 0) << direct.err;
        // "inner/innermost" exists for this check: "deeper" has a Dynamic entry of its own, so
        // comparing the outputs also compares the command for the next level.
        EXPECT_NE(direct.out.find("Dynamic " + quillfold_binary()), std::string::npos) << "no nested entry in it";
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err, direct.err);
        EXPECT_EQ(again.out, direct.out) << words.back();
    }
}
