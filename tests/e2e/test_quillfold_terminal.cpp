// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// --terminal: the "Terminal here" entry, run as each PekWM release runs it,
// starts the command in the exact folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "quillfold_fixture.hpp"
#include "quote.hpp"

namespace {

// A terminal command that records the working directory that it starts in.
std::string terminal_of(const Recorder& recorder)
{
    return shell_quote(recorder.command()) + " \"$PWD\" \"$(pwd -P)\"";
}

class TerminalHere : public testing::TestWithParam<PekwmVersion> {};

} // namespace

TEST_P(TerminalHere, StartsInTheExactFolder)
{
    TempDir tmp;
    Recorder recorder(tmp);
    const std::string version = std::string("--pekwm=") + pekwm_version_name(GetParam());
    for (const std::string& name : {std::string("-x it's $_HOME `id` a;b"), std::string("new\nline \xc3\\ \\$")}) {
        std::string dir = tmp.mkdir(name);
        RunResult r = quillfold({version, "--terminal=" + terminal_of(recorder), dir});
        std::vector<std::string> shown = labels(listed_directory(r.out));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], "No items, open with rox");
        EXPECT_EQ(shown[1], "Terminal here");
        EXPECT_EQ(recorder.pick(entry(listed_directory(r.out), "Terminal here"), GetParam()),
                  (std::vector<std::string>{dir, dir}))
            << name;
    }
}

// In a static submenu the entry starts in that folder; a nested run keeps
// the command.
TEST_P(TerminalHere, StaticSubmenusAndNestedRuns)
{
    TempDir tmp;
    Recorder recorder(tmp);
    std::string top = tmp.mkdir("top");
    std::string one = tmp.mkdir("top/one");
    std::string two = tmp.mkdir("top/one/two");
    tmp.write("top/file");
    const std::string version = std::string("--pekwm=") + pekwm_version_name(GetParam());
    RunResult r = quillfold({version, "-l", "2", "--terminal=" + terminal_of(recorder), top});
    PekNode listing = listed_directory(r.out);
    EXPECT_EQ(labels(listing), (std::vector<std::string>{"Open in rox", "Terminal here", "[one]", "file"}));
    EXPECT_EQ(recorder.pick(entry(listing, "Terminal here"), GetParam()), (std::vector<std::string>{top, top}));

    const PekNode* submenu = listing.child("Submenu");
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(recorder.pick(entry(*submenu, "Terminal here"), GetParam()), (std::vector<std::string>{one, one}));

    RunResult nested = run_dynamic(entry(*submenu, "two"), GetParam());
    PekNode inner = listed_directory(nested.out);
    EXPECT_EQ(recorder.pick(entry(inner, "Terminal here"), GetParam()), (std::vector<std::string>{two, two}));
}

INSTANTIATE_TEST_SUITE_P(Pekwm, TerminalHere, testing::ValuesIn(all_pekwm_versions()));

// A folder whose path is longer than the system takes at once is changed
// to in pieces, as the listing opens it. The shell has no name for such a
// working directory: the folder is known by its device and inode.
TEST(TerminalHereLongPath, StartsInTheFolder)
{
    TempDir tmp;
    Recorder recorder(tmp);
    struct stat st;
    const std::string dir = make_deep_folder(tmp, 9000, "it's " + std::string(200, 'd'), {}, &st);
    const std::string identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    for (PekwmVersion version : all_pekwm_versions()) {
        RunResult r = quillfold({std::string("--pekwm=") + pekwm_version_name(version),
                                 "--terminal=" + shell_quote(recorder.command()) + " \"$(stat -c %d:%i .)\"", dir});
        PekNode listing = listed_directory(r.out);
        EXPECT_EQ(recorder.pick(entry(listing, "Terminal here"), version), (std::vector<std::string>{identity}))
            << pekwm_version_name(version);
    }
}
