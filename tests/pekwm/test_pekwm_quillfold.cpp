// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold's menus in each real PekWM release: what it shows, and what
// picking runs. quillfold finds out for itself which release runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "pekwm_menu.hpp"
#include "pekwm_session.hpp"
#include "pekwm_text.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

const std::vector<std::string> kHardNames = {
    "a blank", "it's", "q\"q", "back\\slash", "dollar$", "x$_HOME", "`id`", "a;b", "amp&er", "-rf", "my_file",
    "caf\xc3\xa9 \xc3\xbcn\xc3\xaf", std::string(200, 'n'), "new\nline",
    // Bytes that start a UTF-8 character, with none after them.
    "\xc3\\x", "\xe9\"q", "\xf0$_HOME", "\xc3;b",
};

std::string quillfold(const std::string& options, const std::string& dir)
{
    return shell_quote_if_needed(QUILLFOLD_BIN) + " " + options + " " + shell_quote(dir);
}

// Where each name stands in the listing: after the one top entry, in the
// directory's own order.
int position(const std::string& dir, const std::string& name)
{
    std::vector<std::string> order = listing_order(dir);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == name)
            return static_cast<int>(i) + 1;
    }
    ADD_FAILURE() << name << " not in " << dir;
    return 0;
}

class PekwmQuillfold : public RealPekwm {};

} // namespace

TEST_P(PekwmQuillfold, PickingAFileOpensItsExactPath)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("hard");
    for (const std::string& name : kHardNames)
        tmp.write("hard/" + name);
    CallLog log(tmp);
    PekwmSession pekwm(build, tmp, {{"Files", quillfold("-f 50 -m " + log.command() + " -e " + log.command(), dir)}});

    std::size_t calls = 0;
    for (const std::string& name : kHardNames) {
        pekwm.openMenu(0, {0});
        if (calls == 0)
            pekwm.screenshot("quillfold-files");
        pekwm.pick(position(dir, name));
        auto got = log.waitForCalls(++calls);
        ASSERT_EQ(got.size(), calls) << "picking " << name << " ran nothing";
        EXPECT_EQ(got.back(), (std::vector<std::string>{dir + "/" + name}));
        pekwm.closeMenus();
    }
    pekwm.openMenu(0, {0});
    pekwm.pick(0);
    auto got = log.waitForCalls(++calls);
    ASSERT_EQ(got.size(), calls);
    EXPECT_EQ(got.back(), (std::vector<std::string>{dir}));
}

// A sub-directory beyond the bound shows as the submenu its nested run
// prints; the nested run keeps a folder command that holds a blank, and
// the release that quillfold found.
TEST_P(PekwmQuillfold, NestedLevelsRunWithTheSameSettings)
{
    TempDir tmp;
    std::string top = tmp.mkdir("top");
    std::string sub = tmp.mkdir("top/sub dir's $x \xc3\\");
    tmp.write("top/sub dir's $x \xc3\\/inner;1");
    CallLog log(tmp);
    const std::string dirman = log.command() + " --flag";
    const std::string printed = tmp / "printed";
    PekwmSession pekwm(build, tmp,
                       {{"Nested", quillfold("-m " + shell_quote(dirman) + " -e " + log.command(), top) + " | tee " +
                                       shell_quote(printed)}});

    pekwm.openMenu(0, {0, 1});
    pekwm.screenshot("quillfold-nested");
    pekwm.pick(1);
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{sub + "/inner;1"}));
    pekwm.closeMenus();

    pekwm.openMenu(0, {0, 1});
    pekwm.pick(0);
    got = log.waitForCalls(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (std::vector<std::string>{"--flag", sub}));

    const std::string menu = read_file(printed);
    if (reading() == PekwmVersion::v0_1) {
        EXPECT_EQ(menu.find("--pekwm"), std::string::npos) << menu;
    } else {
        std::string option = std::string(" --pekwm=") + pekwm_version_name(reading()) + " ";
        EXPECT_NE(menu.find(option), std::string::npos) << "found no" << option << "in\n" << menu;
    }
}

TEST_P(PekwmQuillfold, StaticSubmenusWithTwoLevels)
{
    TempDir tmp;
    std::string top = tmp.mkdir("top");
    tmp.mkdir("top/a_1");
    tmp.mkdir("top/a_1/b");
    tmp.write("top/a_1/f.txt");
    tmp.write("top/a_1/b/g.txt");
    CallLog log(tmp);
    PekwmSession pekwm(build, tmp,
                       {{"Static", quillfold("-l 2 -m " + log.command() + " -e " + log.command(), top)}});

    pekwm.openMenu(0, {0, 1});  // top, then its static submenu a_1
    pekwm.screenshot("quillfold-static");
    pekwm.pick(2);              // a_1: Open in, b, f.txt
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{top + "/a_1/f.txt"}));
    pekwm.closeMenus();

    pekwm.openMenu(0, {0, 1, 1});  // into b, the nested level under a_1
    pekwm.pick(1);
    got = log.waitForCalls(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (std::vector<std::string>{top + "/a_1/b/g.txt"}));
}

TEST_P(PekwmQuillfold, NotAValidPathRunsNothing)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("real");
    CallLog log(tmp);
    PekwmSession pekwm(build, tmp,
                       {{"Missing", quillfold("-m " + log.command(), tmp / "missing")},
                        {"Real", quillfold("-m " + log.command(), dir)}});
    pekwm.openMenu(0, {});
    pekwm.screenshot("quillfold-invalid");
    pekwm.pick(0);
    pekwm.closeMenus();
    // A later pick that does record shows that the first one ran nothing.
    pekwm.openMenu(1, {0});
    pekwm.pick(0);
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{dir}));
}

// PekWM's own parser (pekwm_cfg, in the releases that have it) reads each
// label back as the name or its stand-in, and warns of nothing.
TEST_P(PekwmQuillfold, LabelsReadBackThroughPekwmsOwnParser)
{
    if (build.cfg.empty())
        GTEST_SKIP() << "PekWM " << build.version << " has no pekwm_cfg; its labels are checked on the screenshots";
    const std::string dollar = kDollarStandIn;
    struct Label {
        std::string name, drawn, drawn_by_0_3;  // what the menu draws: in 0.1 and 0.2, from 0.3 on
    };
    const std::vector<Label> labels = {
        {"dollar$", "dollar$", "dollar" + dollar},
        {"x$_HOME", "x$_HOME", "x" + dollar + "_HOME"},
        {"${HOME}", "${HOME}", dollar + "{HOME}"},
        {"$(id)", "$(id)", dollar + "(id)"},
        {"a\\$b", "a\\$b", "a\\$b"},
        {"my_file", "my_file", "my_file"},
        {"__x", "__x", "__x"},
        {"\xc3_x", "\xef\xbf\xbd_x", "\xef\xbf\xbd_x"},  // not UTF-8: U+FFFD
        {"t\tb", std::string("t") + kTabStandIn + "b", std::string("t") + kTabStandIn + "b"},
        {"q\"q", "q\"q", "q\"q"},
        {"back\\slash", "back\\slash", "back\\slash"},
    };
    TempDir tmp;
    std::string dir = tmp.mkdir("hard");
    for (const Label& label : labels)
        tmp.write("hard/" + label.name);
    std::string menu = tmp / "menu";
    RunResult printed = run({QUILLFOLD_BIN, std::string("--pekwm=") + pekwm_version_name(reading()), dir});
    ASSERT_EQ(printed.status, 0);
    std::ofstream(menu) << printed.out;

    std::string dump;
    std::vector<std::string> read;
    for (const std::string& label : labels_read_by_pekwm_cfg(build, menu, tmp.path(), dump))
        read.push_back(reading() >= PekwmVersion::v0_4 ? without_shortcut_mark(label) : label);
    for (const Label& label : labels) {
        const std::string& want = reading() >= PekwmVersion::v0_3 ? label.drawn_by_0_3 : label.drawn;
        EXPECT_NE(std::find(read.begin(), read.end(), want), read.end()) << label.name << " does not read back in\n"
                                                                         << dump;
    }
}

// "Terminal here" starts the command in the folder, by its exact path.
TEST_P(PekwmQuillfold, TerminalHereStartsInTheFolder)
{
    TempDir tmp;
    std::string dir = tmp.mkdir("term it's $_HOME \xc3\\ a;b");
    tmp.write("term it's $_HOME \xc3\\ a;b/file");
    CallLog log(tmp);
    const std::string terminal = log.command() + " \"$PWD\"";
    PekwmSession pekwm(build, tmp, {{"Terminal", quillfold("--terminal=" + shell_quote(terminal), dir)}});
    pekwm.openMenu(0, {0});
    pekwm.screenshot("quillfold-terminal");
    pekwm.pick(1);  // after "Open in rox"
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{dir}));
}

// The places menu: the home folder, then a bookmark by its label; picking
// a file in the bookmarked folder opens it.
TEST_P(PekwmQuillfold, PlacesOpenABookmarkedFolder)
{
    TempDir tmp;
    tmp.mkdir(".config");
    tmp.mkdir(".config/gtk-3.0");
    std::string work = tmp.mkdir("work 100%");
    tmp.write("work 100%/it's here");
    tmp.write(".config/gtk-3.0/bookmarks", "file://" + tmp.path() + "/work%20100%25 My work\n");
    CallLog log(tmp);
    PekwmSession pekwm(build, tmp,
                       {{"Places", shell_quote_if_needed(QUILLFOLD_BIN) + " --places -e " + log.command()}},
                       {{"XDG_CONFIG_HOME", tmp / ".config"}});
    pekwm.openMenu(0, {0, 1});  // Places, then the bookmark after the home folder
    pekwm.screenshot("quillfold-places");
    pekwm.pick(1);
    auto got = log.waitForCalls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::string>{work + "/it's here"}));
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmQuillfold);
