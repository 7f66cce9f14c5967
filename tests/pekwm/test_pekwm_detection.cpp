// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// quillfold's detection in each real PekWM release, in the cases where the
// signs of old misled it (PEKWM_CONFIG_PATH exported for 0.1.18, PATH
// changed by a wrapper, a run from the start file as from a key binding, a
// pekwm_sys left beside 0.3.2, a 0.4.1 copied without its pekwm_sys), and
// the menu written when no sign tells the release, which each runs the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "menu_form.hpp"
#include "pekwm_menu.hpp"
#include "pekwm_session.hpp"
#include "pekwm_text.hpp"
#include "process.hpp"
#include "quote.hpp"
#include "real_pekwm.hpp"

namespace {

std::string quillfold(const std::string& options, const std::string& dir)
{
    return shell_quote_if_needed(QUILLFOLD_BIN) + " " + options + " " + shell_quote(dir);
}

// The one listed folder's items, as PekWM shows them: their labels in order.
std::vector<std::string> shown_items(const std::string& menu_text)
{
    std::vector<PekNode> items = parse_pekwm(menu_text);
    if (items.size() != 1 || items[0].children.size() != 1) {
        ADD_FAILURE() << "not a one-folder listing:\n" << menu_text;
        return {};
    }
    std::vector<std::string> labels;
    for (const PekNode& node : items[0].children[0].children) {
        if (node.key == "Entry" || node.key == "Submenu")
            labels.push_back(node.value);
    }
    return labels;
}

int position(const std::vector<std::string>& labels, const std::string& label)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == label)
            return static_cast<int>(i);
    }
    ADD_FAILURE() << label << " is not in the menu";
    return 0;
}

// The release's launcher and window manager copied into `folder`, with a
// pekwm_sys beside them or none: what a copy, a build tree or an old
// install leaves.
PekwmBuild copied(const PekwmBuild& build, const std::string& folder, bool with_sys)
{
    const std::filesystem::path from = std::filesystem::path(build.pekwm).parent_path();
    for (const char* name : {"pekwm", "pekwm_wm"})
        std::filesystem::copy_file(from / name, std::filesystem::path(folder) / name);
    if (with_sys)
        std::ofstream(folder + "/pekwm_sys") << "#!/bin/sh\n";
    PekwmBuild copy = build;
    copy.pekwm = folder + "/pekwm";
    return copy;
}

class PekwmDetection : public RealPekwm {};

} // namespace

// Where the signs of old misled quillfold, each release is found: the menu
// is written for it, and picking a file opens its exact path.
TEST_P(PekwmDetection, FoundWhereTheOldSignsMisled)
{
    TempDir tmp;
    const std::string dir = tmp.mkdir("top");
    tmp.write("top/a_$x");
    tmp.mkdir("top/sub");  // its nested run gets the release found
    CallLog log(tmp);
    const std::string listing = quillfold("-m " + log.command() + " -e " + log.command(), dir);
    PekwmBuild run_build = build;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::pair<std::string, std::string>> items;  // what it is, and what runs quillfold
    std::string start;
    const std::string version = build.version;
    if (version == "0.1.18") {
        env.push_back({"PEKWM_CONFIG_PATH", tmp / ".pekwm"});
        items.push_back({"PEKWM_CONFIG_PATH exported", ""});
    } else if (version == "0.2.1") {
        items.push_back({"a wrapper that puts a folder first in PATH", "PATH=/opt/x:\"$PATH\" "});
    } else if (version == "0.3.2") {
        run_build = copied(build, tmp.mkdir("bin"), true);
        items.push_back({"a pekwm_sys beside pekwm_wm", ""});
        items.push_back({"a folder put last in PATH", "PATH=\"$PATH\":/opt/x "});
        // The start file runs as a key binding's Exec does, without the
        // folder that Dynamic puts in front of PATH.
        start = quillfold("-c -m " + log.command(), dir) + " > " + shell_quote(tmp / "from-start") + "\n";
    } else if (version == "0.4.1") {
        run_build = copied(build, tmp.mkdir("bin"), false);
        items.push_back({"no pekwm_sys beside pekwm_wm", ""});
    } else {
        items.push_back({"started as it is", ""});  // the 0.4 branch, master, master from git
    }
    std::vector<RootItem> root;
    for (std::size_t i = 0; i < items.size(); ++i)
        root.push_back({std::to_string(i), items[i].second + listing + " | tee " +
                                                shell_quote(tmp / ("printed-" + std::to_string(i)))});
    PekwmSession pekwm(run_build, tmp, root, env, start);
    const std::string want = as_written_for(reading());
    for (std::size_t i = 0; i < items.size(); ++i) {
        pekwm.openMenu(static_cast<int>(i), {0});
        if (i == 0)
            pekwm.screenshot("detection");
        const std::string printed = read_file(tmp / ("printed-" + std::to_string(i)));
        EXPECT_EQ(written_for(printed), want) << items[i].first;
        pekwm.pick(position(shown_items(printed), shown_label("a_$x", reading())));
        auto got = log.waitForCalls(i + 1);
        ASSERT_EQ(got.size(), i + 1) << "picking a_$x ran nothing with " << items[i].first;
        EXPECT_EQ(got.back(), (std::vector<std::string>{dir + "/a_$x"})) << items[i].first;
        pekwm.closeMenus();
    }
    if (!start.empty()) {
        EXPECT_EQ(written_for(read_file(tmp / "from-start")), want) << "quillfold -c from the start file";
    }
}

// The menu that quillfold writes when no sign tells the release (here: run
// by the test, outside PekWM, with PEKWM_CONFIG_PATH set) runs the same in
// each: files of hard names, "Terminal here", a nested level; its labels
// read back the same.
TEST_P(PekwmDetection, AMenuForAnyReleaseRunsInEach)
{
    if (runs_under_a_pekwm())
        GTEST_SKIP() << "this test runs under a PekWM, which quillfold would find";
    const std::vector<std::string> names = {
        "it's",   "q\"q", "back\\slash", "x$_HOME", "`id`",     "a;b",       "amp&er",    "my_file",
        "new\nline", "\xc3\\x", "\xe9\"q",    "\xf0$_HOME", "\xc3;b", "caf\xc3\xa9",
    };
    TempDir tmp;
    const std::string dir = tmp.mkdir("any $x \xc3\\ it's");
    for (const std::string& name : names)
        tmp.write("any $x \xc3\\ it's/" + name);
    const std::string sub = tmp.mkdir("any $x \xc3\\ it's/sub_dir");
    tmp.write("any $x \xc3\\ it's/sub_dir/in;1");
    CallLog log(tmp);
    RunOptions options;
    options.env["PEKWM_CONFIG_PATH"] = tmp.path();
    RunResult printed = run({QUILLFOLD_BIN, "-m", log.command(), "-e", log.command(),
                             "--terminal=" + log.command() + " \"$PWD\"", dir},
                            options);
    ASSERT_EQ(printed.status, 0) << printed.err;
    ASSERT_NE(printed.out.find("Actions = \"Exec /bin/sh -c "), std::string::npos) << printed.out;
    const std::string menu = tmp / "menu-for-any";
    std::ofstream(menu) << printed.out;
    const std::vector<std::string> shown = shown_items(printed.out);

    PekwmSession pekwm(build, tmp, {{"Any", "cat " + shell_quote(menu)}});
    std::vector<std::vector<std::string>> want;
    for (const std::string& name : names) {
        pekwm.openMenu(0, {0});
        if (want.empty())
            pekwm.screenshot("any-release");
        pekwm.pick(position(shown, shown_label(name, PekwmVersion::any)));
        want.push_back({dir + "/" + name});
        auto got = log.waitForCalls(want.size());
        ASSERT_EQ(got.size(), want.size()) << "picking " << name << " ran nothing";
        EXPECT_EQ(got.back(), want.back());
        pekwm.closeMenus();
    }
    pekwm.openMenu(0, {0});
    pekwm.pick(position(shown, "Terminal here"));
    want.push_back({dir});
    auto got = log.waitForCalls(want.size());
    ASSERT_EQ(got.size(), want.size()) << "Terminal here ran nothing";
    EXPECT_EQ(got.back(), want.back());
    pekwm.closeMenus();
    // The nested level runs quillfold with Dynamic's "eval": it finds this
    // PekWM and lists sub_dir: "Open in", "Terminal here", its file.
    pekwm.openMenu(0, {0, position(shown, shown_label("sub_dir", PekwmVersion::any))});
    pekwm.pick(2);
    want.push_back({sub + "/in;1"});
    got = log.waitForCalls(want.size());
    ASSERT_EQ(got.size(), want.size()) << "the nested level's file ran nothing";
    EXPECT_EQ(got.back(), want.back());

    if (build.cfg.empty())
        return;  // 0.1.18 has no pekwm_cfg: the screenshot shows its labels
    std::string dump;
    const std::vector<std::string> read = labels_read_by_pekwm_cfg(build, menu, tmp.path(), dump);
    for (const std::string& name : names) {
        const std::string label = shown_label(name, PekwmVersion::any);
        EXPECT_NE(std::find(read.begin(), read.end(), label), read.end()) << name << " does not read back in\n"
                                                                          << dump;
    }
}

INSTANTIATE_FOR_EACH_PEKWM(PekwmDetection);
